#pragma once

#include "protocol/RegisterTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vk35Ctl {

using RegisterTable::Shape;

// One register of the module's configuration.
struct ConfigField {
    std::string name;        // as the saved file and the messages name it: "CH3 upper_limit_tenths"
    std::string key;         // the file's key: "upper_limit_tenths"
    int channel;             // 0 to 7, or -1 for a module-wide register
    std::uint16_t reg;
    Shape shape;
    bool communication;      // takes effect only at the next restart
};

// Every configuration register of the register table, in the order they are written: the
// module-wide settings that act at once, the channels' channel by channel, then the
// communication settings in the table's order, so the module stays reachable at its old
// settings until the restart.
const std::vector<ConfigField>& ConfigFields();

// The range of values the module takes for a field, for the user: "1 to 255".
std::string RangeText(Shape shape);

// True when the module takes this register value for the field.
bool InRange(Shape shape, std::uint16_t value);

// True for the shapes a number stands for in a file: station, limits, calibration.
bool IsNumber(Shape shape);

// The register value as the window shows it: 9600, "1.0", "NONE", "PT100", "4~20mA", "开启",
// -125 (tenths). A value outside the field's range shows as its raw number.
std::string ValueText(Shape shape, std::uint16_t value);

// The value for a person: ValueText where the module can hold it, else what it is, so that no
// code outside the module's lists is ever taken for a setting: "not in the module's list
// (code 65529)", "outside the module's range (300)".
std::string ShownValue(Shape shape, std::uint16_t value);

// For the shapes shown as texts ("1.0", "NONE", "PT100", "4~20mA", "开启", and the rates):
// the register value that ValueText shows as `text`.
std::optional<std::uint16_t> ValueOfText(Shape shape, std::string_view text);

}  // namespace Vk35Ctl
