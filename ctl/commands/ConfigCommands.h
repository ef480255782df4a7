#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// A module's configuration to a file, a file's to a module, and two compared; each the program's exit status.
int RunSave(const Invocation& run, Context& context);
int RunApply(const Invocation& run, Context& context);
int RunDiff(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
