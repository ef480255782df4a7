/*
 * Builds the list of configuration registers once, from the register table, in the order they are
 * written, and turns register values into texts and back for each Shape. InRange is the gate the
 * others rest on: ValueText shows a value by its list entry only when it is in range, ShownValue
 * names an out-of-range value as such, and ValueOfText only matches values InRange accepts. List
 * shapes differ in how a value finds its entry: baud rates, stop bits, parity and enable use it as
 * an index, sensor and analog types look it up by code.
 */
#include "ctl/module/ConfigFields.h"

#include "ctl/text/Tr.h"
#include "protocol/RegisterMap.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

// Calibration is signed tenths, so this range is -12.8 to 12.7 as RangeText shows it.
constexpr int LowestCalibration = -128;
constexpr int HighestCalibration = 127;
constexpr std::uint16_t HighestStation = 255;

// For tables whose entries carry their own codes, which need not be their positions; null when no
// entry has the code.
template <std::size_t N>
const RegisterMap::TypeEntry* FindCode(const std::array<RegisterMap::TypeEntry, N>& table, std::uint16_t code)
{
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.code == code; });
    return found == table.end() ? nullptr : &*found;
}

template <std::size_t N>
std::string Names(const std::array<RegisterMap::TypeEntry, N>& table)
{
    std::string names;
    for (const auto& entry : table)
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

template <std::size_t N>
std::string Names(const std::array<std::string_view, N>& list)
{
    std::string names;
    for (const auto& entry : list)
        names += (names.empty() ? "" : ", ") + std::string(entry);
    return names;
}

// A module-wide field: its name is its key and its channel is -1.
ConfigField ModuleWide(const RegisterTable::Family& family)
{
    const std::string key(family.key);
    return {key, key, -1, family.base, family.shape, family.communication};
}

// Three passes over the table: module-wide settings that act at once, then each channel with all
// its per-channel families (CH1's fields, then CH2's), then the communication settings. For
// channel 2 of a family with key "k" the field is named "CH3 k" at ChannelRegister(base, 2).
std::vector<ConfigField> MakeFields()
{
    const auto& table = RegisterTable::Families;
    std::vector<ConfigField> fields;
    for (const auto& family : table)
        if (RegisterTable::IsConfiguration(family) && !family.perChannel && !family.communication)
            fields.push_back(ModuleWide(family));
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        for (const auto& family : table)
            if (RegisterTable::IsConfiguration(family) && family.perChannel) {
                const std::string key(family.key);
                fields.push_back({"CH" + std::to_string(ch + 1) + " " + key, key, ch,
                                  RegisterMap::ChannelRegister(family.base, ch), family.shape, family.communication});
            }
    for (const auto& family : table)
        if (RegisterTable::IsConfiguration(family) && !family.perChannel && family.communication)
            fields.push_back(ModuleWide(family));
    return fields;
}

}  // namespace

const std::vector<ConfigField>& ConfigFields()
{
    // Built on the first call and kept for the program's life, so callers may hold references into
    // it.
    static const std::vector<ConfigField> fields = MakeFields();
    return fields;
}

std::string RangeText(Shape shape)
{
    switch (shape) {
    case Shape::Station: return Tr("config", "%1 to %2").arg(1).arg(HighestStation);
    case Shape::BaudRate: return Names(RegisterMap::ModuleBaudRates);
    case Shape::StopBits: return Names(RegisterMap::StopBitEntries);
    case Shape::Parity: return Names(RegisterMap::ParityEntries);
    case Shape::SensorType: return Names(RegisterMap::SensorTypes);
    case Shape::AnalogType: return Names(RegisterMap::AnalogTypes);
    case Shape::Enable: return Names(RegisterMap::EnableEntries);
    case Shape::Limit:
    // Limits and measured values take any signed 16-bit number.
    case Shape::Measured: return Tr("config", "%1 to %2 tenths").arg(-32768).arg(32767);
    case Shape::Calibration: return Tr("config", "%1 to %2 tenths (%3 to %4)").arg(-128).arg(127).arg("-12.8").arg("12.7");
    // Registers outside the configuration, as the module reports them.
    case Shape::Number:
    case Shape::AdProtocol1:
    case Shape::AdProtocol2:
    case Shape::AdNevra:
    // Registers outside the configuration take any 16-bit value.
    case Shape::Guarded: return Tr("config", "%1 to %2").arg(0).arg(65535);
    }
    return {};
}

bool InRange(Shape shape, std::uint16_t value)
{
    switch (shape) {
    case Shape::Station: return value >= 1 && value <= HighestStation;
    case Shape::BaudRate: return value < RegisterMap::ModuleBaudRates.size();
    case Shape::StopBits: return value < RegisterMap::StopBitEntries.size();
    case Shape::Parity: return value < RegisterMap::ParityEntries.size();
    case Shape::SensorType: return FindCode(RegisterMap::SensorTypes, value) != nullptr;
    case Shape::AnalogType: return FindCode(RegisterMap::AnalogTypes, value) != nullptr;
    case Shape::Enable: return value < RegisterMap::EnableEntries.size();
    case Shape::Limit:
    case Shape::Measured:
    case Shape::Number:
    case Shape::AdProtocol1:
    case Shape::AdProtocol2:
    case Shape::AdNevra:
    case Shape::Guarded: return true;
    case Shape::Calibration: {
        // The register is read as a signed 16-bit number: 0xFF80 is -128 and in range, 0x0080 is
        // 128 and out of it.
        const auto tenths = static_cast<std::int16_t>(value);
        return tenths >= LowestCalibration && tenths <= HighestCalibration;
    }
    }
    return false;
}

bool IsNumber(Shape shape)
{
    return shape == Shape::Station || shape == Shape::Limit || shape == Shape::Calibration;
}

std::string ValueText(Shape shape, std::uint16_t value)
{
    // For shapes held as signed tenths: 65411 shows as "-125".
    const auto signedText = [&] { return std::to_string(static_cast<std::int16_t>(value)); };
    if (!InRange(shape, value))
        return shape == Shape::Calibration ? signedText() : std::to_string(value);
    switch (shape) {
    case Shape::Station:
    case Shape::Number:
    case Shape::AdProtocol1:
    case Shape::AdProtocol2:
    case Shape::AdNevra:
    case Shape::Guarded: return std::to_string(value);
    case Shape::BaudRate: return std::string(RegisterMap::ModuleBaudRates[value]);
    case Shape::StopBits: return std::string(RegisterMap::StopBitEntries[value]);
    case Shape::Parity: return std::string(RegisterMap::ParityEntries[value]);
    // InRange has already found the code, so the lookup cannot come back null.
    case Shape::SensorType: return std::string(FindCode(RegisterMap::SensorTypes, value)->name);
    case Shape::AnalogType: return std::string(FindCode(RegisterMap::AnalogTypes, value)->name);
    case Shape::Enable: return std::string(RegisterMap::EnableEntries[value]);
    case Shape::Measured:
    case Shape::Limit:
    case Shape::Calibration: return signedText();
    }
    return {};
}

std::string ShownValue(Shape shape, std::uint16_t value)
{
    if (InRange(shape, value))
        return ValueText(shape, value);
    // Only station and calibration get here among the number shapes: limits are always in range.
    if (IsNumber(shape))
        return Tr("config", "outside the module's range (%1)").arg(ValueText(shape, value));
    // A list shape whose code has no entry, shown by its raw code.
    return Tr("config", "not in the module's list (code %1)").arg(value);
}

std::optional<std::uint16_t> ValueOfText(Shape shape, std::string_view text)
{
    // The shapes shown as texts are short lists of codes, every one below 0x100.
    for (std::uint16_t value = 0; value <= 0xFF; ++value)
        if (InRange(shape, value) && ValueText(shape, value) == text)
            return value;
    // No value up to 255 shows as `text`; the first value that does is the one returned, so for a
    // number shape such as the station any text above 255 ends here.
    return std::nullopt;
}

}  // namespace Vk35Ctl
