#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// The commissioning records as one HTML page; the program's exit status.
int RunReport(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
