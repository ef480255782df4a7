#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

#include <string>

namespace Vk35Ctl {

// doctor for a module behind the device server at `url`: no echo check and no sweep of rates
// or parities, since the server's serial side keeps its own; the program's exit status.
int RunGatewayDoctor(const Invocation& run, Context& context, const std::string& url);

}  // namespace Vk35Ctl
