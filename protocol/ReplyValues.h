#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How reply values are read and written for the user.
namespace ReplyValues {

// The register's signed 16-bit reading, a its high byte and B its low byte, into Nums.
void byte_to_Integer(float& Nums, std::uint8_t a, std::uint8_t B);

// The register's unsigned reading.
std::uint16_t Word(std::uint8_t high, std::uint8_t low);

// T(x): x tenths as a single-precision number in its shortest form, at most seven
// significant digits and no trailing zeros: 250 -> "25", 253 -> "25.3", -5 -> "-0.5".
std::string TenthsText(float tenths);

// A measurement (a channel's physical value, the module's temperature) as its box shows it:
// T(x), or "错误" for the value the module reports when it could not measure.
std::string MeasurementText(float tenths);

// U(y, unit): y with exactly three decimals, its decimal rounded with a tie away from zero, then the unit:
// "2.500V". A value that rounds to zero shows no sign.
std::string UnitText(double y, std::string_view unit);

}  // namespace ReplyValues
