#pragma once

#include "ctl/module/Expectations.h"
#include "ctl/module/ModuleConfig.h"
#include "ctl/line/ModuleLink.h"
#include "ctl/text/Said.h"
#include "protocol/RegisterMap.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

// One reading of one channel, as the window shows it: a value, or the fault the module
// reports instead ("开路", "超限", "短路", "错误").
struct Reading {
    std::string text;
    std::optional<double> value;  // in the physical unit; nothing for a fault
};

using ChannelReadings = std::array<std::vector<Reading>, RegisterMap::ChannelCount>;

// Reads every channel `count` times, back to back. `onSample` is called after each
// sample with the number taken so far and may end the sampling early by returning false.
// Nothing when an exchange failed (the link tells which).
std::optional<ChannelReadings> TakeSamples(ModuleLink& link, const ModuleConfig& config, int count,
                                           const std::function<bool(int taken)>& onSample);

struct Check {
    std::string what;  // "status", "range", "expected"
    bool passed = false;
    Said detail;  // what was read, against what
};

enum class ChannelVerdict { Pass, Fail, Disabled };

struct ChannelProof {
    ChannelVerdict verdict = ChannelVerdict::Disabled;
    std::vector<Check> checks;
};

// The channel's proof: it fails on a fault in any sample, a value outside its own
// lower..upper range, or one that strays from the expected reference. A disabled channel
// is not checked.
ChannelProof ProveChannel(const std::vector<Reading>& readings, bool enabled, double lower, double upper,
                          const std::optional<Expectation>& expected);

// The channel's settings as a configuration holds them, in the physical unit.
struct ChannelSettings {
    bool enabled;
    double lower;
    double upper;
};
ChannelSettings SettingsOf(const ModuleConfig& config, int channel);

std::string VerdictText(ChannelVerdict verdict);

// A check's name ("status", "range", "expected") as a person reads it; in English, the name itself.
std::string CheckName(const std::string& what);

}  // namespace Vk35Ctl
