#pragma once

#include "ctl/commands/CommandLine.h"
#include "ctl/commands/Context.h"

namespace Vk35Ctl {

// The COM numbers and the device behind each; the program's exit status.
int RunPorts(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
