#include "protocol/ReplyValues.h"

#include "protocol/RegisterMap.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ReplyValues {

namespace {

constexpr int DecimalDigits = 15;

// y in thousandths, rounded as the decimal y stands for: 20005 / 10000 is the double just
// below 2.0005, yet reads 2.0005 and rounds to 2.001. So y is first written with fifteen
// significant digits, and that decimal is rounded, a tie away from zero.
long long Thousandths(double y)
{
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, std::abs(y), std::chars_format::scientific,
                                    DecimalDigits - 1).ptr;
    // d.dddddddddddddde+xx
    const std::string_view written(text, static_cast<std::size_t>(end - text));
    const std::size_t mark = written.find('e');
    int exponent = 0;
    std::from_chars(written.data() + mark + 1 + (written[mark + 1] == '+'), end, exponent);
    std::string digits(written.substr(0, 1));
    digits += written.substr(2, mark - 2);

    // Digits before the thousandths' point; the values shown stay far below 10^12.
    const int kept = exponent + 1 + 3;
    long long whole = 0;
    for (int i = 0; i < kept; ++i)
        whole = whole * 10 + (i < DecimalDigits ? digits[i] - '0' : 0);
    if (kept >= 0 && kept < DecimalDigits && digits[kept] >= '5')
        ++whole;
    return y < 0 ? -whole : whole;
}

}  // namespace

void byte_to_Integer(float& Nums, std::uint8_t a, std::uint8_t B)
{
    Nums = static_cast<float>(static_cast<std::int16_t>(Word(a, B)));
}

std::uint16_t Word(std::uint8_t high, std::uint8_t low)
{
    return static_cast<std::uint16_t>(high << 8 | low);
}

std::string TenthsText(float tenths)
{
    constexpr int ShownDigits = 7;
    char text[32];
    // Locale-free: the window's process runs under the user's locale, whose decimal mark may differ.
    const auto result = std::to_chars(text, text + sizeof text, tenths / 10.0f, std::chars_format::general,
                                      ShownDigits);
    return std::string(text, result.ptr);
}

std::string MeasurementText(float tenths)
{
    return tenths == RegisterMap::MeasurementError ? "错误" : TenthsText(tenths);
}

std::string UnitText(double y, std::string_view unit)
{
    const long long whole = Thousandths(y);
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%03lld", whole < 0 ? "-" : "", std::llabs(whole) / 1000,
                  std::llabs(whole) % 1000);
    return text + std::string(unit);
}

}  // namespace ReplyValues
