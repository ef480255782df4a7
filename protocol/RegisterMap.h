#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// What the tool knows of the module: which register holds what, the functions that reach
// it, the request kinds that tell a reply's meaning, and the module's own lists of settings.
namespace RegisterMap {

inline constexpr int ChannelCount = 8;

namespace Function {
inline constexpr std::uint8_t ReadHolding = 0x03;
inline constexpr std::uint8_t ReadInput = 0x04;
inline constexpr std::uint8_t WriteSingle = 0x06;
// Set in a reply's function byte when the module refuses the request.
inline constexpr std::uint8_t ExceptionFlag = 0x80;
}  // namespace Function

// Channel-indexed registers are these bases plus the channel index, 0 to 7 for CH1 to CH8.
namespace Register {
inline constexpr std::uint16_t AdProtocol1 = 0x0000;  // with function 03
inline constexpr std::uint16_t AdProtocol2 = 0x0000;  // with function 04
inline constexpr std::uint16_t StationAddress = 0x001E;
inline constexpr std::uint16_t ModuleBaudRate = 0x001F;
inline constexpr std::uint16_t ModuleTemperature = 0x0020;
inline constexpr std::uint16_t RandomId = 0x0021;
inline constexpr std::uint16_t StopBits = 0x0022;
inline constexpr std::uint16_t Parity = 0x0023;
inline constexpr std::uint16_t Restart = 0x0025;
inline constexpr std::uint16_t PhysicalValue = 0x0028;
inline constexpr std::uint16_t UpperLimit = 0x003C;
inline constexpr std::uint16_t LowerLimit = 0x0050;
inline constexpr std::uint16_t AnalogType = 0x00C8;
inline constexpr std::uint16_t SensorType = 0x00DC;
inline constexpr std::uint16_t CommReset = 0x0109;
inline constexpr std::uint16_t Calibration = 0x017C;
inline constexpr std::uint16_t AdNevra = 0x0190;
inline constexpr std::uint16_t InputEnable = 0x0258;
}  // namespace Register

constexpr std::uint16_t ChannelRegister(std::uint16_t base, int ch)
{
    return static_cast<std::uint16_t>(base + ch);
}

// The values of PendingRequest: how the next reply is read. Fixed numbers, not one run.
namespace Kind {
inline constexpr int AutoDetect = -1;
inline constexpr int Write = 0;
inline constexpr int Ch1 = 2;
inline constexpr int Ch2 = 3;
inline constexpr int Ch3 = 4;
inline constexpr int Ch4 = 5;
inline constexpr int AllChannels = 6;
inline constexpr int CommReset = 7;
inline constexpr int ModuleTemperature = 8;
inline constexpr int StationAddress = 9;
inline constexpr int ModuleBaudRate = 10;
inline constexpr int Ch5 = 11;
inline constexpr int Ch6 = 12;
inline constexpr int Ch7 = 13;
inline constexpr int Ch8 = 14;
inline constexpr int RandomId = 15;
inline constexpr int SensorType = 20;
inline constexpr int AnalogType = 21;
inline constexpr int Calibration = 31;
inline constexpr int StopBits = 50;
inline constexpr int Parity = 51;
inline constexpr int UpperLimit = 54;
inline constexpr int LowerLimit = 55;
inline constexpr int AnalogEnable = 56;
inline constexpr int SensorEnable = 57;
inline constexpr int AdProtocol1 = 60;
inline constexpr int AdProtocol2 = 61;
inline constexpr int AdNevra = 62;
}  // namespace Kind

// The kind of the one-channel value read, CH1 first.
inline constexpr std::array<int, ChannelCount> ChannelValueKinds{Kind::Ch1, Kind::Ch2, Kind::Ch3, Kind::Ch4,
                                                                 Kind::Ch5, Kind::Ch6, Kind::Ch7, Kind::Ch8};

// The module's baud rates, by the position it stores in its rate register.
inline constexpr std::array<std::string_view, 12> ModuleBaudRates{
    "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600", "115200"};

// The tool cannot speak 43000, so that choice falls back to 9600.
inline constexpr int UnusableBaudPosition = 8;
inline constexpr int FallbackBaudPosition = 5;

inline constexpr std::array<std::string_view, 3> StopBitEntries{"1.0", "1.5", "2.0"};
inline constexpr std::array<std::string_view, 3> ParityEntries{"NONE", "ODD", "EVEN"};
inline constexpr std::array<std::string_view, 2> EnableEntries{"关闭", "开启"};

struct TypeEntry {
    std::string_view name;
    std::uint8_t code;
};

inline constexpr std::array<TypeEntry, 6> AnalogTypes{{
    {"0~5V", 0x2A},
    {"1~5V", 0x2C},
    {"0~10V", 0x2D},
    {"2~10V", 0x2F},
    {"0~20mA", 0x40},
    {"4~20mA", 0x42},
}};

inline constexpr std::array<TypeEntry, 10> SensorTypes{{
    {"PT100", 0x00},
    {"PT1000", 0x01},
    {"K", 0x10},
    {"J", 0x11},
    {"R", 0x12},
    {"S", 0x13},
    {"T", 0x14},
    {"E", 0x15},
    {"B", 0x16},
    {"N", 0x17},
}};

// Positions of the analog type list, for the AD conversions.
namespace AnalogPosition {
inline constexpr int V0to5 = 0;
inline constexpr int V1to5 = 1;
inline constexpr int V0to10 = 2;
inline constexpr int V2to10 = 3;
inline constexpr int MA0to20 = 4;
inline constexpr int MA4to20 = 5;
}  // namespace AnalogPosition

// List position <-> type code. The result goes only to outData; for a value not in its table
// Analog_type_to_ListIndex stores -1, and the other three leave outData as it was.
void Analog_ListIndex_to_type(std::uint8_t intype, std::uint8_t& outData);
void Analog_type_to_ListIndex(std::uint8_t intype, std::int16_t& outData);
void ListIndex_to_type(std::uint8_t intype, std::uint8_t& outData);
void type_to_ListIndex(std::uint8_t intype, std::uint8_t& outData);

// A physical value or the temperature the module could not measure.
inline constexpr std::int16_t MeasurementError = -2048;
// Status codes of the NEVRA AD format, for the types whose zero lies above the range's bottom.
inline constexpr std::uint16_t NevraOpenCircuit = 0x7FF0;
inline constexpr std::uint16_t NevraOverRange = 0x7FFF;

}  // namespace RegisterMap
