#pragma once

#include "ctl/module/ConfigFields.h"
#include "ctl/line/ModbusMaster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

// A module's configuration: one register value for each of ConfigFields(), in its order,
// and the record of where and when it was taken (not configuration).
struct ModuleConfig {
    std::vector<std::uint16_t> values;
    std::optional<std::uint16_t> id;
    std::string savedAt;

    std::uint16_t ValueOf(std::uint16_t reg) const;
    void SetStation(std::uint16_t station);
};

struct Difference {
    std::size_t field;  // position in ConfigFields()
    std::uint16_t from;
    std::uint16_t to;
};

// The fields whose values differ, in ConfigFields() order.
std::vector<Difference> Differences(const ModuleConfig& from, const ModuleConfig& to);

// "CH3 upper_limit_tenths: 1000 -> 1250"
std::string DifferenceText(const Difference& difference);

// The line the configuration's communication settings stand for; nothing when this
// computer cannot run it (1.5 stop bits).
std::optional<Line> LineOf(const ModuleConfig& config);

}  // namespace Vk35Ctl
