#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// A module's channels read again and again; the program's exit status.
int RunWatch(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
