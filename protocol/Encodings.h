#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the tool writes numbers into a request: two hex digits a byte, and the values taken
// from the window's text boxes, each with the range its register can hold.
namespace Encodings {

// The nearest whole number, a tie going to the even one (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double x);

// The low byte of x rounded half to even, as two upper-case hex digits; a negative x is
// written in two's complement (-1 -> FF). x must be finite.
std::string H2(double x);

// The two bytes of a 16-bit value, high first, one blank between: 300 -> "01 2C".
std::string HiLo(std::uint16_t value);

// A number as a user types it: blanks around it, an optional sign, digits with at most one
// decimal point. Anything else, or a number too large for a double, is no number.
std::optional<double> ParseNumber(std::string_view text);

// The station byte that begins every request, from the station address text: a number
// whose nearest whole number is 0 (every module) to 255.
std::optional<std::string> StationPart(std::string_view text);

// A value the module keeps in tenths (limits, calibration): the text times ten, rounded
// half to even, within the signed 16-bit range; returned in its two's complement form.
std::optional<std::uint16_t> TenthsValue(std::string_view text);

// A new station address to write: the text's nearest whole number, 0 to 65535.
std::optional<std::uint16_t> StationWriteValue(std::string_view text);

}  // namespace Encodings
