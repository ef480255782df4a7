#include "protocol/Encodings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Encodings {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Digits with at most one decimal point, and at least one digit.
bool IsPlainDecimal(std::string_view text)
{
    bool point = false;
    bool digit = false;
    for (const char c : text) {
        if (IsDigit(c))
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::optional<double> WholeNumberWithin(std::string_view text, double lowest, double highest)
{
    const auto number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    const double whole = RoundHalfEven(*number);
    if (whole < lowest || whole > highest)
        return std::nullopt;
    return whole;
}

}  // namespace

double RoundHalfEven(double x)
{
    const double nearest = std::round(x);
    if (std::fabs(x - std::trunc(x)) != 0.5)
        return nearest;
    return 2.0 * std::round(x / 2.0);
}

std::string H2(double x)
{
    // fmod keeps every double exact, so even a value far outside 16 bits gives its true low byte.
    double low = std::fmod(RoundHalfEven(x), 256.0);
    if (low < 0)
        low += 256.0;
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(low));
    return digits;
}

std::string HiLo(std::uint16_t value)
{
    return H2(value >> 8) + " " + H2(value & 0xFF);
}

std::optional<double> ParseNumber(std::string_view text)
{
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!IsPlainDecimal(text))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::string> StationPart(std::string_view text)
{
    const auto station = WholeNumberWithin(text, 0, 255);
    if (!station)
        return std::nullopt;
    return H2(*station);
}

std::optional<std::uint16_t> TenthsValue(std::string_view text)
{
    const auto number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    const double tenths = RoundHalfEven(*number * 10);
    if (tenths < std::numeric_limits<std::int16_t>::min() || tenths > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(tenths));
}

std::optional<std::uint16_t> StationWriteValue(std::string_view text)
{
    const auto value = WholeNumberWithin(text, 0, 65535);
    if (!value)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

}  // namespace Encodings
