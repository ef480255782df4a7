#pragma once

#include "ctl/module/ModuleConfig.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

struct LoadedConfig {
    std::optional<ModuleConfig> config;  // nothing when the file cannot be read as one
    std::string error;                   // why not
    std::vector<std::string> refusals;   // values the module would not take, with their ranges
};

// The saved configuration as a JSON document (the format is in the README).
QByteArray ConfigToJson(const ModuleConfig& config);
LoadedConfig ConfigFromJson(const QByteArray& json);

// Empty when written, else why not: a configuration that would not load back as itself is not
// written, and the file is left as it was.
std::string SaveConfig(const ModuleConfig& config, const QString& path);
LoadedConfig LoadConfig(const QString& path);

}  // namespace Vk35Ctl
