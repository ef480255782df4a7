#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// Modules brought into service from a template, each recorded; the program's exit status.
int RunCommission(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
