#pragma once

#include <cstdint>

// The simulator's own copy of the module's registers, written from the register map apart from
// the tool's protocol/, so that simulator and tool check each other.
// Where the module keeps each value. A channel-indexed register is its base plus the
// channel index, 0 to 7 for CH1 to CH8.
namespace Vk35Sim::Registers {

inline constexpr int ChannelCount = 8;

// Function 03 reads the zero-at-mid-scale format, function 04 the plain 0..65535 format.
inline constexpr std::uint16_t RawAd = 0x0000;
inline constexpr std::uint16_t StationAddress = 0x001E;
inline constexpr std::uint16_t BaudPosition = 0x001F;
inline constexpr std::uint16_t Temperature = 0x0020;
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
inline constexpr std::uint16_t ScaledAd = 0x0190;
inline constexpr std::uint16_t InputEnable = 0x0258;

// A measurement the module could not make, in a physical value or the temperature.
inline constexpr std::int16_t MeasurementError = -2048;

// The scaled AD format's status codes for the types whose zero is above the bottom of the range.
inline constexpr std::uint16_t OpenCircuitCode = 0x7FF0;
inline constexpr std::uint16_t OverRangeCode = 0x7FFF;

}  // namespace Vk35Sim::Registers
