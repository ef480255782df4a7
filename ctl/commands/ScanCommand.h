#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// Finds modules on many ports at once; the program's exit status.
int RunScan(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
