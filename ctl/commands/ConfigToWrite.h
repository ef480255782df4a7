#pragma once

#include "ctl/cli/ExitCodes.h"
#include "ctl/module/ModuleConfig.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Vk35Ctl {

// A configuration file that a command is to write to a module, or the exit status its refusal
// earns.
struct ConfigToWrite {
    std::optional<ModuleConfig> config;
    int refusal = ExitCode::Done;
};

// The configuration in the file at `path`; nothing, with why on `err`, when the file cannot be
// read as one (a usage error) or holds a value the module would not take.
ConfigToWrite LoadConfigToWrite(const std::string& path, std::ostream& err);

// Tells, on `err`, each reason a configuration is refused, then that nothing was written; the
// exit status a refused configuration earns.
int TellRefused(const std::vector<std::string>& refusals, std::ostream& err);

}  // namespace Vk35Ctl
