#pragma once

#include "ctl/cli/CommandLine.h"

#include <ostream>
#include <string_view>
#include <vector>

namespace Vk35Ctl {

// Runs the command that `args` (the words after the program's name) name in `table`, or
// prints its help; the program's exit status.
int RunCommandLine(const CommandTable& table, const std::vector<std::string_view>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace Vk35Ctl
