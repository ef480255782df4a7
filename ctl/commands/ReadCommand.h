#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// A module's values, AD values or configuration as a table; the program's exit status.
int RunRead(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
