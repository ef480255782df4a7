/*
 * Locates registers within a configuration's values, which follow ConfigFields() order, and lists
 * the fields in which two configurations differ. It also turns the communication fields into a
 * serial Line. ValueOf and SetStation rely on PositionOf, and LineOf reads the baud, stop-bit and
 * parity codes through ValueOf.
 */
#include "ctl/module/ModuleConfig.h"

#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

constexpr std::uint16_t OneAndHalfStopBits = 1;
constexpr std::uint16_t TwoStopBits = 2;
// Indexed by the parity code after the InRange check in LineOf.
constexpr char ParityLetters[] = {'N', 'O', 'E'};

// Where the register `reg` stands in ConfigFields(), and so in a configuration's values.
std::size_t PositionOf(std::uint16_t reg)
{
    const auto& fields = ConfigFields();
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const ConfigField& f) { return f.reg == reg; });
    // A register that no field has gives size(), so the values.at() in ValueOf or SetStation
    // throws std::out_of_range.
    return static_cast<std::size_t>(found - fields.begin());
}

}  // namespace

std::uint16_t ModuleConfig::ValueOf(std::uint16_t reg) const
{
    return values.at(PositionOf(reg));
}

void ModuleConfig::SetStation(std::uint16_t station)
{
    values.at(PositionOf(RegisterMap::Register::StationAddress)) = station;
}

std::vector<Difference> Differences(const ModuleConfig& from, const ModuleConfig& to)
{
    std::vector<Difference> differences;
    for (std::size_t i = 0; i < ConfigFields().size(); ++i)
        if (from.values.at(i) != to.values.at(i))
            differences.push_back({i, from.values[i], to.values[i]});
    return differences;
}

std::string DifferenceText(const Difference& difference)
{
    const ConfigField& field = ConfigFields().at(difference.field);
    return field.name + ": " + ShownValue(field.shape, difference.from) + " -> " + ShownValue(field.shape, difference.to);
}

std::optional<Line> LineOf(const ModuleConfig& config)
{
    namespace Reg = RegisterMap::Register;
    // The baud register holds a position in ModuleLine::Rates, not a rate.
    const std::uint16_t position = config.ValueOf(Reg::ModuleBaudRate);
    const std::uint16_t stopBits = config.ValueOf(Reg::StopBits);
    const std::uint16_t parity = config.ValueOf(Reg::Parity);
    if (!InRange(Shape::BaudRate, position) || !InRange(Shape::StopBits, stopBits) || !InRange(Shape::Parity, parity)
        || stopBits == OneAndHalfStopBits)
        return std::nullopt;
    Line line;
    line.baud = ModuleLine::Rates[position];
    // The stop-bit code is in range and is not the 1.5 code, so any value other than the two-bit
    // code means one stop bit.
    line.stopBits = stopBits == TwoStopBits ? 2 : 1;
    line.parity = ParityLetters[parity];
    return line;
}

}  // namespace Vk35Ctl
