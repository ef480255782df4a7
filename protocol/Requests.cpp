#include "protocol/Requests.h"

#include "protocol/Encodings.h"
#include "protocol/GuardCodes.h"
#include "protocol/Prompts.h"
#include "protocol/RegisterMap.h"

#include <algorithm>

namespace Requests {

namespace {

using namespace RegisterMap;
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
        return Encodings::TenthsValue(inputs.valueText);
    case StationAddress:
        return Encodings::StationWriteValue(inputs.valueText);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<Row>& Table()
{
    using enum Request;
    // clang-format off
    static const std::vector<Row> table = {
        // request             kind                     channel entries       fn   register                       operand          refusal of the typed value
        {ReadCh1Value,        Kind::Ch1,               false,  0,            F03, ChannelValue(0),               OneRegister,     ""},
        {ReadCh2Value,        Kind::Ch2,               false,  0,            F03, ChannelValue(1),               OneRegister,     ""},
        {ReadCh3Value,        Kind::Ch3,               false,  0,            F03, ChannelValue(2),               OneRegister,     ""},
        {ReadCh4Value,        Kind::Ch4,               false,  0,            F03, ChannelValue(3),               OneRegister,     ""},
        {ReadCh5Value,        Kind::Ch5,               false,  0,            F03, ChannelValue(4),               OneRegister,     ""},
        {ReadCh6Value,        Kind::Ch6,               false,  0,            F03, ChannelValue(5),               OneRegister,     ""},
        {ReadCh7Value,        Kind::Ch7,               false,  0,            F03, ChannelValue(6),               OneRegister,     ""},
        {ReadCh8Value,        Kind::Ch8,               false,  0,            F03, ChannelValue(7),               OneRegister,     ""},
        {ReadAllValues,       Kind::AllChannels,       false,  0,            F03, ChannelValue(0),               EightRegisters,  ""},
        {ReadTemperature,     Kind::ModuleTemperature, false,  0,            F03, Register::ModuleTemperature,   OneRegister,     ""},
        {ReadStationAddress,  Kind::StationAddress,    false,  0,            F03, Register::StationAddress,      OneRegister,     ""},
        {ReadBaudRate,        Kind::ModuleBaudRate,    false,  0,            F03, Register::ModuleBaudRate,      OneRegister,     ""},
        {ReadRandomId,        Kind::RandomId,          false,  0,            F03, Register::RandomId,            OneRegister,     ""},
        {ReadSensorType,      Kind::SensorType,        false,  0,            F03, Register::SensorType,          OneRegister,     ""},
        {ReadStopBits,        Kind::StopBits,          false,  0,            F03, Register::StopBits,            OneRegister,     ""},
        {ReadParity,          Kind::Parity,            false,  0,            F03, Register::Parity,              OneRegister,     ""},

        {ReadAnalogType,      Kind::AnalogType,        true,   0,            F03, Register::AnalogType,          OneRegister,     ""},
        {ReadCalibration,     Kind::Calibration,       true,   0,            F03, Register::Calibration,         OneRegister,     ""},
        {ReadUpperLimit,      Kind::UpperLimit,        true,   0,            F03, Register::UpperLimit,          OneRegister,     ""},
        {ReadLowerLimit,      Kind::LowerLimit,        true,   0,            F03, Register::LowerLimit,          OneRegister,     ""},
        {ReadAnalogEnable,    Kind::AnalogEnable,      true,   0,            F03, Register::InputEnable,         OneRegister,     ""},
        {ReadSensorEnable,    Kind::SensorEnable,      true,   0,            F03, Register::InputEnable,         OneRegister,     ""},
        {ReadAdProtocol1,     Kind::AdProtocol1,       true,   0,            F03, Register::AdProtocol1,         OneRegister,     ""},
        {ReadAdProtocol2,     Kind::AdProtocol2,       true,   0,            F04, Register::AdProtocol2,         OneRegister,     ""},
        {ReadAdNevra,         Kind::AdNevra,           true,   0,            F03, Register::AdNevra,             OneRegister,     ""},

        {Restart,             Kind::Write,             false,  0,            F06, Register::Restart,             RestartCode,     ""},
        {ResetCommunication,  Kind::CommReset,         false,  0,            F06, Register::CommReset,           ResetCode,       ""},
        {WriteBaudRate,       Kind::Write,             false,  BaudEntries,  F06, Register::ModuleBaudRate,      ListPosition,    ""},
        {WriteStopBits,       Kind::Write,             false,  StopBitCount, F06, Register::StopBits,            ListPosition,    ""},
        {WriteParity,         Kind::Write,             false,  ParityCount,  F06, Register::Parity,              ListPosition,    ""},
        {WriteStationAddress, Kind::Write,             false,  0,            F06, Register::StationAddress,      StationAddress,  Prompts::NewStationRange},
        {WriteAnalogType,     Kind::Write,             true,   AnalogCount,  F06, Register::AnalogType,          AnalogTypeCode,  ""},
        {WriteSensorType,     Kind::Write,             false,  SensorCount,  F06, Register::SensorType,          SensorTypeCode,  ""},
        {WriteAnalogEnable,   Kind::Write,             true,   EnableCount,  F06, Register::InputEnable,         ListPosition,    ""},
        {WriteSensorEnable,   Kind::Write,             true,   EnableCount,  F06, Register::InputEnable,         ListPosition,    ""},
        {WriteUpperLimit,     Kind::Write,             true,   0,            F06, Register::UpperLimit,          Tenths,          Prompts::UpperLimitRange},
        {WriteLowerLimit,     Kind::Write,             true,   0,            F06, Register::LowerLimit,          Tenths,          Prompts::LowerLimitRange},
        {WriteCalibration,    Kind::Write,             true,   0,            F06, Register::Calibration,         Tenths,          Prompts::CalibrationRange},
    };
    // clang-format on
    return table;
}

const Row& Find(Request request)
{
    const auto& table = Table();
    // Every request has its row; the table test holds them to that.
    return *std::find_if(table.begin(), table.end(), [request](const Row& r) { return r.request == request; });
}

Outcome Build(const Row& row, const Inputs& inputs)
{
    Outcome outcome;
    outcome.kind = row.kind;
    const auto refuse = [&outcome](std::string_view prompt) {
        outcome.refusal = prompt;
        return outcome;
    };

    if (row.perChannel && (inputs.channel < 0 || inputs.channel >= ChannelCount))
        return refuse(Prompts::ChooseChannel);
    if (row.entries > 0 && (inputs.position < 0 || inputs.position >= row.entries))
        return refuse(Prompts::ChooseFirst);
    outcome.choicesMade = true;

    const auto operand = OperandValue(row, inputs);
    if (!operand)
        return refuse(row.valueRefusal);
    const auto station = Encodings::StationPart(inputs.station);
    if (!station)
        return refuse(Prompts::StationRange);

    const std::uint16_t reg = row.perChannel ? ChannelRegister(row.reg, inputs.channel) : row.reg;
    outcome.text = *station + " " + Encodings::H2(row.function) + " " + Encodings::HiLo(reg) + " "
                   + Encodings::HiLo(*operand);
    return outcome;
}

}  // namespace Requests
