#pragma once

#include "ctl/line/BlockReads.h"
#include "ctl/module/ModuleConfig.h"
#include "ctl/line/ModuleLink.h"
#include "ctl/text/Said.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

struct ConfigReading {
    std::optional<ModuleConfig> config;
    std::function<std::string()> why;  // why there is none, in the language spoken when it is asked
};

// Reads the module's whole configuration and its ID, through ReadHeld: a value it holds that
// it cannot is in the configuration only when two whole reads agree on it. Registers in
// `known`, read from this module a moment before, are not asked again.
ConfigReading ReadConfig(BlockReader& reader, const std::map<std::uint16_t, std::uint16_t>& known = {});

struct ApplyReport {
    std::vector<std::string> changed;         // what took, as read back, in English as a record keeps it
    std::vector<Said> failed;                 // what the module refused or did not keep
    Said silence;                             // the exchange that got no usable reply, when one did not
    bool stopped = false;                     // a stop was asked for before everything was written
    std::vector<std::string> notWritten;      // the fields a stop or a failed exchange left as they were
    std::vector<std::string> unknown;         // fields whose echo and read-back both failed: either value
    std::vector<std::string> awaitingRestart; // communication fields written, the module not restarted
    std::map<std::uint16_t, std::uint16_t> readAfterRestart;  // by register, what confirmed the new settings
};

// Writes what differs between `current` (as read from the module) and `wanted`, reads each
// written register back (a write whose echo is lost is settled by that read, never written
// blind), and calls `progress` with each line of the report as it happens.
// Communication settings go last; when they change, the module is restarted, the link
// re-opened at the new settings and the settings read there to confirm them.
// `stopAsked` is asked before each write: once it says yes, nothing more is written and the
// report lists what was not.
ApplyReport ApplyConfig(ModuleLink& link, const ModuleConfig& current, const ModuleConfig& wanted,
                        const std::function<void(const std::string&)>& progress,
                        const std::function<bool()>& stopAsked = [] { return false; });

}  // namespace Vk35Ctl
