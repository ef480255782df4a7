#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every request the tool sends to the module, one row each, and the one function that turns
// a row and what the user chose into the request text or a refusal.
namespace Requests {

// What a request asks of the module.
enum class Request {
    ReadCh1Value, ReadCh2Value, ReadCh3Value, ReadCh4Value,
    ReadCh5Value, ReadCh6Value, ReadCh7Value, ReadCh8Value,
    ReadAllValues, ReadTemperature, ReadStationAddress, ReadBaudRate, ReadRandomId, ReadSensorType,
    ReadStopBits, ReadParity,
    ReadAnalogType, ReadCalibration, ReadUpperLimit, ReadLowerLimit, ReadAnalogEnable, ReadSensorEnable,
    ReadAdProtocol1, ReadAdProtocol2, ReadAdNevra,
    Restart, ResetCommunication,
    WriteBaudRate, WriteStopBits, WriteParity, WriteStationAddress, WriteAnalogType, WriteSensorType,
    WriteAnalogEnable, WriteSensorEnable, WriteUpperLimit, WriteLowerLimit, WriteCalibration,
};

// The second word of the request: the register count of a read, or the value of a write.
enum class Operand {
    OneRegister,
    EightRegisters,
    RestartCode,
    ResetCode,
    ListPosition,    // the chosen entry's position is the value
    AnalogTypeCode,  // the code of the chosen analog type
    SensorTypeCode,  // the code of the chosen sensor type
    Tenths,          // the typed value in tenths
    StationAddress,  // the typed value as a new station address
};

struct Row {
    Request request;
    int kind;  // how its reply is read
    // reg is the base of eight registers, one a channel; refused while no channel is chosen.
    bool perChannel;
    // A write of an entry of one of the module's lists: how many entries the module knows, and
    // refused while none of them is chosen. 0 for the other requests.
    int entries;
    std::uint8_t function;
    std::uint16_t reg;
    Operand operand;
    std::string_view valueRefusal;  // shown when the typed value cannot be sent
};

// Every request's row: the plain reads, the reads of the chosen channel, then the writes.
const std::vector<Row>& Table();
const Row& Find(Request request);

// What the user has chosen and typed when the request is asked for.
struct Inputs {
    std::string station;  // the station address text
    int channel = -1;     // list position of the channel, -1 for none
    int position = -1;    // position of the chosen entry, -1 for none
    std::string valueText{};
};

// What asking does: send the text and await a reply of the row's kind, or show the refusal.
struct Outcome {
    bool choicesMade = false;  // the channel and the entry, where the row needs them, are chosen
    int kind = 0;
    std::string text;          // the request as hex text, without its CRC; empty when refused
    std::string_view refusal;  // the prompt to show; empty when sent

    bool Refused() const { return !refusal.empty(); }
};

Outcome Build(const Row& row, const Inputs& inputs);

}  // namespace Requests
