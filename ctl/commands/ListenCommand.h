#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// Another master's traffic, in the module's terms; the program's exit status.
int RunListen(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
