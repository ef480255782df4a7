#pragma once

#include <array>
#include <cstdint>

namespace Vk35Sim {

// An analog input type as the module's AD formats see it.
struct AnalogType {
    std::uint8_t code;
    // 1~5V, 2~10V and 4~20mA: the range starts above zero, so an open circuit is visible as
    // a signal below the range.
    bool liveZero;
    // The scaled AD value at the top of the range: the volts or milliamperes of the span in
    // the steps the scaled format counts in.
    unsigned scaledFullScale;
};

inline constexpr std::array<AnalogType, 6> AnalogTypes = {{
    {0x2A, false, 50000},  // 0~5V, steps of 0.1 mV
    {0x2C, true, 50000},   // 1~5V, steps of 0.08 mV above 1 V
    {0x2D, false, 10000},  // 0~10V, steps of 1 mV
    {0x2F, true, 10000},   // 2~10V, steps of 0.8 mV above 2 V
    {0x40, false, 20000},  // 0~20mA, steps of 1 uA
    {0x42, true, 20000},   // 4~20mA, steps of 0.8 uA above 4 mA
}};

inline constexpr const AnalogType& FourToTwentyMilliamps = AnalogTypes[5];

// PT100, PT1000 and the thermocouples K, J, R, S, T, E, B, N.
inline constexpr std::array<std::uint8_t, 10> SensorTypeCodes = {0x00, 0x01, 0x10, 0x11, 0x12,
                                                                 0x13, 0x14, 0x15, 0x16, 0x17};

// The analog type of a code, or nullptr for a code the module does not know.
const AnalogType* FindAnalogType(std::uint16_t code);

bool IsSensorTypeCode(std::uint16_t code);

}  // namespace Vk35Sim
