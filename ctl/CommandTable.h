#pragma once

#include "ctl/cli/CommandLine.h"

namespace Vk35Ctl {

// vk35ctl's commands: each one's operands, options, help and the function that runs it.
const CommandTable& Vk35CtlCommands();

}  // namespace Vk35Ctl
