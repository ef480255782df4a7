#pragma once

#include "ctl/cli/CommandLine.h"

#include <ostream>
#include <string_view>
#include <vector>

namespace Vk35Ctl {

// Where a run writes: standard output as a person reads it, and as a script does (JSON, CSV),
// and standard error.
struct OutputStreams {
    std::ostream& shown;
    std::ostream& machine;
    std::ostream& err;
};

// Runs the command that `args` (the words after the program's name) name in `table`, or
// prints its help; the program's exit status.
int RunCommandLine(const CommandTable& table, const std::vector<std::string_view>& args, OutputStreams streams);

// The same, with one standard output for a person and a script alike.
int RunCommandLine(const CommandTable& table, const std::vector<std::string_view>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace Vk35Ctl
