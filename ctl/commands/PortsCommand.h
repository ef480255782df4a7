#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// The COM numbers and the device behind each; the program's exit status.
int RunPorts(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
