#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// Why a line or a module misbehaves; the program's exit status.
int RunDoctor(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
