#include "protocol/AdConversions.h"

#include "protocol/RegisterMap.h"
#include "protocol/ReplyValues.h"

#include <array>

namespace AdConversions {

namespace {

// y = (raw * multiplier - zero) / divisor + offset, in double precision. Kept in this shape
// rather than folded into one factor, so the products stay exact and only the division rounds.
struct Scale {
    double multiplier;
    double zero;
    double divisor;
    double offset;
    const char* unit;
    // The live-zero types: two raw values of the NEVRA format are status codes, not readings.
    bool statusCodes;
};

using TypeScales = std::array<Scale, RegisterMap::AnalogTypes.size()>;

// 163835, 327670 and 655340 are 5, 10 and 20 times 32767: protocol 1 reads 0~5V, 0~10V and
// 0~20mA with 32767 as zero.
constexpr TypeScales Protocol1{{
    {5, 163835, 32768, 0, "V", false},
    {4, 0, 65535, 1, "V", false},
    {10, 327670, 32768, 0, "V", false},
    {8, 0, 65535, 2, "V", false},
    {20, 655340, 32768, 0, "mA", false},
    {16, 0, 65535, 4, "mA", false},
}};

constexpr TypeScales Protocol2{{
    {5, 0, 65535, 0, "V", false},
    {4, 0, 65535, 1, "V", false},
    {10, 0, 65535, 0, "V", false},
    {8, 0, 65535, 2, "V", false},
    {20, 0, 65535, 0, "mA", false},
    {16, 0, 65535, 4, "mA", false},
}};

// The module writes this format's milliamperes "Ma".
constexpr TypeScales Nevra{{
    {1, 0, 10000, 0, "V", false},
    {4, 0, 50000, 1, "V", true},
    {1, 0, 1000, 0, "V", false},
    {8, 0, 10000, 2, "V", true},
    {1, 0, 1000, 0, "Ma", false},
    {16, 0, 20000, 4, "Ma", true},
}};

const TypeScales& ScalesOf(Format format)
{
    switch (format) {
    case Format::Protocol1: return Protocol1;
    case Format::Protocol2: return Protocol2;
    case Format::Nevra: break;
    }
    return Nevra;
}

}  // namespace

std::optional<std::string> ValueText(Format format, std::uint16_t raw, int analogPosition)
{
    const TypeScales& scales = ScalesOf(format);
    if (analogPosition < 0 || analogPosition >= static_cast<int>(scales.size()))
        return std::nullopt;
    const Scale& scale = scales[analogPosition];
    if (scale.statusCodes) {
        if (raw == RegisterMap::NevraOpenCircuit)
            return "开路";
        // A current loop that pins the converter at the top is shorted.
        if (raw == RegisterMap::NevraOverRange)
            return analogPosition == RegisterMap::AnalogPosition::MA4to20 ? "短路" : "超限";
    }
    const double y = (raw * scale.multiplier - scale.zero) / scale.divisor + scale.offset;
    return ReplyValues::UnitText(y, scale.unit);
}

}  // namespace AdConversions
