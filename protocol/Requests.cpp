#include "Requests.h"

#include "Encodings.h"
#include "GuardCodes.h"
#include "Prompts.h"
#include "RegisterMap.h"

#include <algorithm>

namespace Requests {

namespace {

using namespace RegisterMap;
using enum ClearAction;
using enum KindSet;
using enum Operand;

constexpr std::uint8_t F03 = Function::ReadHolding;
constexpr std::uint8_t F04 = Function::ReadInput;
constexpr std::uint8_t F06 = Function::WriteSingle;

constexpr int BaudEntries = static_cast<int>(ModuleBaudRates.size());
constexpr int StopBitCount = static_cast<int>(StopBitEntries.size());
constexpr int ParityCount = static_cast<int>(ParityEntries.size());
constexpr int EnableCount = static_cast<int>(EnableEntries.size());
constexpr int AnalogCount = static_cast<int>(AnalogTypes.size());
constexpr int SensorCount = static_cast<int>(SensorTypes.size());

constexpr std::uint16_t ChannelValue(int ch)
{
    return ChannelRegister(Register::PhysicalValue, ch);
}

std::optional<std::uint16_t> OperandValue(const Row& row, const Inputs& inputs)
{
    switch (row.operand) {
    case OneRegister:
        return 1;
    case EightRegisters:
        return ChannelCount;
    case RestartCode:
        return GuardCodes::RestartCode;
    case ResetCode:
        return GuardCodes::ResetCode;
    case ListPosition:
        return static_cast<std::uint16_t>(inputs.position);
    case AnalogTypeCode: {
        std::uint8_t code = 0;
        Analog_ListIndex_to_type(static_cast<std::uint8_t>(inputs.position), code);
        return code;
    }
    case SensorTypeCode: {
        std::uint8_t code = 0;
        ListIndex_to_type(static_cast<std::uint8_t>(inputs.position), code);
        return code;
    }
    case Tenths:
        return Encodings::TenthsValue(inputs.fieldText);
    case StationAddress:
        return Encodings::StationWriteValue(inputs.fieldText);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<Row>& Table()
{
    // clang-format off
    static const std::vector<Row> table = {
        // button      kind                     kind set     before                                           channel list            entries      after the check              fn   register                       operand          field           refusal of the field
        {"Command8",  Kind::Ch1,               First,       {{"CH1", Blank}},                                false, "",             0,           {},                          F03, ChannelValue(0),               OneRegister,     "",             ""},
        {"Command9",  Kind::Ch2,               First,       {{"CH2", Blank}},                                false, "",             0,           {},                          F03, ChannelValue(1),               OneRegister,     "",             ""},
        {"Command10", Kind::Ch3,               First,       {{"CH3", Blank}},                                false, "",             0,           {},                          F03, ChannelValue(2),               OneRegister,     "",             ""},
        {"Command11", Kind::Ch4,               First,       {{"CH4", Blank}},                                false, "",             0,           {},                          F03, ChannelValue(3),               OneRegister,     "",             ""},
        {"Command31", Kind::Ch5,               First,       {{"CH5", Blank}},                                false, "",             0,           {},                          F03, ChannelValue(4),               OneRegister,     "",             ""},
        {"Command30", Kind::Ch6,               First,       {{"CH6", Blank}},                                false, "",             0,           {},                          F03, ChannelValue(5),               OneRegister,     "",             ""},
        {"Command29", Kind::Ch7,               First,       {{"CH7", Blank}},                                false, "",             0,           {},                          F03, ChannelValue(6),               OneRegister,     "",             ""},
        {"Command28", Kind::Ch8,               First,       {{"CH8", Blank}},                                false, "",             0,           {},                          F03, ChannelValue(7),               OneRegister,     "",             ""},
        {"Command12", Kind::AllChannels,       First,       {{"CH1", Blank}, {"CH2", Blank}, {"CH3", Blank}, {"CH4", Blank},
                                                             {"CH5", Blank}, {"CH6", Blank}, {"CH7", Blank}, {"CH8", Blank}},
                                                                                                              false, "",             0,           {},                          F03, ChannelValue(0),               EightRegisters,  "",             ""},
        {"Command25", Kind::ModuleTemperature, First,       {},                                              false, "",             0,           {},                          F03, Register::ModuleTemperature,   OneRegister,     "",             ""},
        {"Command20", Kind::StationAddress,    First,       {{"fhGPRSaddr", Blank}},                         false, "",             0,           {},                          F03, Register::StationAddress,      OneRegister,     "",             ""},
        {"Command7",  Kind::ModuleBaudRate,    First,       {{"bt", Selection}},                             false, "",             0,           {},                          F03, Register::ModuleBaudRate,      OneRegister,     "",             ""},
        {"Command58", Kind::RandomId,          First,       {{"random_ID", Blank}},                          false, "",             0,           {},                          F03, Register::RandomId,            OneRegister,     "",             ""},
        {"Command27", Kind::SensorType,        First,       {},                                              false, "",             0,           {},                          F03, Register::SensorType,          OneRegister,     "",             ""},
        {"Command65", Kind::StopBits,          First,       {{"usart_stop", Selection}},                     false, "",             0,           {},                          F03, Register::StopBits,            OneRegister,     "",             ""},
        {"Command57", Kind::Parity,            First,       {{"usart_PS", Selection}},                       false, "",             0,           {},                          F03, Register::Parity,              OneRegister,     "",             ""},

        {"Command40", Kind::AnalogType,        First,       {},                                              true,  "",             0,           {{"Analog_type1", Selection}}, F03, Register::AnalogType,        OneRegister,     "",             ""},
        {"Command2",  Kind::Calibration,       First,       {{"just1", Blank}},                              true,  "",             0,           {{"just1", Empty}},          F03, Register::Calibration,         OneRegister,     "",             ""},
        {"Command51", Kind::UpperLimit,        First,       {},                                              true,  "",             0,           {{"Conversion_H", Blank}},   F03, Register::UpperLimit,          OneRegister,     "",             ""},
        {"Command49", Kind::LowerLimit,        First,       {},                                              true,  "",             0,           {{"Conversion_L", Blank}},   F03, Register::LowerLimit,          OneRegister,     "",             ""},
        {"Command43", Kind::AnalogEnable,      First,       {},                                              true,  "",             0,           {{"CV_EN", Selection}},      F03, Register::InputEnable,         OneRegister,     "",             ""},
        {"Command44", Kind::SensorEnable,      First,       {},                                              true,  "",             0,           {},                          F03, Register::InputEnable,         OneRegister,     "",             ""},
        {"Command47", Kind::AdProtocol1,       First,       {{"CH_data16Bit", Blank}, {"MAV", Dashes}},      true,  "",             0,           {},                          F03, Register::AdProtocol1,         OneRegister,     "",             ""},
        {"Command46", Kind::AdProtocol2,       First,       {{"CH_data16BitX2", Blank}, {"MAV", Dashes}},    true,  "",             0,           {},                          F04, Register::AdProtocol2,         OneRegister,     "",             ""},
        {"Command52", Kind::AdNevra,           First,       {{"CH_data16BitNV", Blank}, {"MAV", Dashes}},    true,  "",             0,           {},                          F03, Register::AdNevra,             OneRegister,     "",             ""},

        {"Command59", Kind::Write,             First,       {},                                              false, "",             0,           {},                          F06, Register::Restart,             RestartCode,     "",             ""},
        {"Command13", Kind::CommReset,         First,       {},                                              false, "",             0,           {},                          F06, Register::CommReset,           ResetCode,       "",             ""},
        {"Command6",  Kind::Write,             AfterChecks, {},                                              false, "bt",           BaudEntries, {},                          F06, Register::ModuleBaudRate,      ListPosition,    "",             ""},
        {"Command64", Kind::Write,             AfterChecks, {},                                              false, "usart_stop",   StopBitCount, {},                         F06, Register::StopBits,            ListPosition,    "",             ""},
        {"Command60", Kind::Write,             AfterChecks, {},                                              false, "usart_PS",     ParityCount, {},                          F06, Register::Parity,              ListPosition,    "",             ""},
        {"Command21", Kind::Write,             First,       {},                                              false, "",             0,           {},                          F06, Register::StationAddress,      StationAddress,  "fhGPRSaddr",   Prompts::NewStationRange},
        {"Command41", Kind::Write,             AfterChecks, {},                                              true,  "Analog_type1", AnalogCount, {},                          F06, Register::AnalogType,          AnalogTypeCode,  "",             ""},
        {"Command26", Kind::Write,             AfterChecks, {},                                              false, "Array_type",   SensorCount, {},                          F06, Register::SensorType,          SensorTypeCode,  "",             ""},
        {"Command42", Kind::Write,             First,       {},                                              true,  "CV_EN",        EnableCount, {},                          F06, Register::InputEnable,         ListPosition,    "",             ""},
        {"Command45", Kind::Write,             First,       {},                                              true,  "Sensor_EN",    EnableCount, {},                          F06, Register::InputEnable,         ListPosition,    "",             ""},
        {"Command50", Kind::Write,             First,       {},                                              true,  "",             0,           {},                          F06, Register::UpperLimit,          Tenths,          "Conversion_H", Prompts::UpperLimitRange},
        {"Command48", Kind::Write,             First,       {},                                              true,  "",             0,           {},                          F06, Register::LowerLimit,          Tenths,          "Conversion_L", Prompts::LowerLimitRange},
        {"Command3",  Kind::Write,             First,       {},                                              true,  "",             0,           {},                          F06, Register::Calibration,         Tenths,          "just1",        Prompts::CalibrationRange},
    };
    // clang-format on
    return table;
}

const Row* Find(std::string_view button)
{
    const auto& table = Table();
    const auto row = std::find_if(table.begin(), table.end(), [button](const Row& r) { return r.button == button; });
    return row == table.end() ? nullptr : &*row;
}

Outcome Build(const Row& row, const Inputs& inputs)
{
    Outcome outcome{row.before, std::nullopt, {}, {}};
    if (row.kindSet == First)
        outcome.kind = row.kind;
    const auto refuse = [&outcome](std::string_view prompt) {
        outcome.refusal = prompt;
        return outcome;
    };

    if (row.perChannel && (inputs.channel < 0 || inputs.channel >= ChannelCount))
        return refuse(Prompts::ChooseChannel);
    if (!row.list.empty() && (inputs.position < 0 || inputs.position >= row.entries))
        return refuse(Prompts::ChooseFirst);
    outcome.clears.insert(outcome.clears.end(), row.afterCheck.begin(), row.afterCheck.end());

    const auto operand = OperandValue(row, inputs);
    if (!operand)
        return refuse(row.fieldRefusal);
    const auto station = Encodings::StationPart(inputs.station);
    if (!station)
        return refuse(Prompts::StationRange);

    const std::uint16_t reg = row.perChannel ? ChannelRegister(row.reg, inputs.channel) : row.reg;
    outcome.kind = row.kind;
    outcome.text = *station + " " + Encodings::H2(row.function) + " " + Encodings::HiLo(reg) + " "
                   + Encodings::HiLo(*operand);
    return outcome;
}

}  // namespace Requests
