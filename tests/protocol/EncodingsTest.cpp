#include "protocol/Encodings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

enum class Encoding { H2, Station, Tenths, StationWrite };

struct Case {
    Encoding encoding;
    std::string input;
    std::optional<std::string> expected;  // nullopt: refused
};

std::optional<std::string> Encode(Encoding encoding, const std::string& input)
{
    const auto hiLo = [](std::optional<std::uint16_t> value) -> std::optional<std::string> {
        if (!value)
            return std::nullopt;
        return Encodings::HiLo(*value);
    };
    switch (encoding) {
    case Encoding::H2:
        return Encodings::H2(std::stod(input));
    case Encoding::Station:
        return Encodings::StationPart(input);
    case Encoding::Tenths:
        return hiLo(Encodings::TenthsValue(input));
    case Encoding::StationWrite:
        return hiLo(Encodings::StationWriteValue(input));
    }
    return std::nullopt;
}

using enum Encoding;
const std::optional<std::string> Refused;

// clang-format off
const Case Cases[] = {
    {H2, "5", "05"}, {H2, "255", "FF"}, {H2, "300", "2C"}, {H2, "-1", "FF"}, {H2, "-256", "00"},
    {H2, "2.5", "02"}, {H2, "3.5", "04"}, {H2, "-0.5", "00"}, {H2, "-1.5", "FE"}, {H2, "255.5", "00"},
    {H2, "2.6", "03"}, {H2, "1e20", "00"},

    {Station, "1", "01"}, {Station, "0", "00"}, {Station, "255", "FF"}, {Station, " +7 ", "07"},
    {Station, "254.5", "FE"}, {Station, "255.4", "FF"}, {Station, "-0.4", "00"}, {Station, "\t12\t", "0C"},
    {Station, "256", Refused}, {Station, "255.5", Refused}, {Station, "-1", Refused}, {Station, "", Refused},
    {Station, " ", Refused}, {Station, "abc", Refused}, {Station, "1e2", Refused}, {Station, "0x10", Refused},
    {Station, "1,5", Refused}, {Station, "1 2", Refused}, {Station, "+-1", Refused}, {Station, ".", Refused},
    {Station, "１", Refused},

    {Tenths, "12.5", "00 7D"}, {Tenths, "-3", "FF E2"}, {Tenths, "-1.5", "FF F1"}, {Tenths, "1.25", "00 0C"},
    {Tenths, "3276.7", "7F FF"}, {Tenths, "-3276.8", "80 00"}, {Tenths, ".5", "00 05"},
    {Tenths, "5.", "00 32"}, {Tenths, " -0 ", "00 00"},
    {Tenths, "3276.8", Refused}, {Tenths, "3276.75", Refused}, {Tenths, "-3276.9", Refused},
    {Tenths, "1.2.3", Refused}, {Tenths, "--1", Refused}, {Tenths, "1e3", Refused}, {Tenths, "", Refused},
    {Tenths, std::string(400, '9'), Refused},

    {StationWrite, "300", "01 2C"}, {StationWrite, "0", "00 00"}, {StationWrite, "65535", "FF FF"},
    {StationWrite, "12.5", "00 0C"}, {StationWrite, "65536", Refused}, {StationWrite, "-1", Refused},
    {StationWrite, "x", Refused},
};
// clang-format on

TEST(EncodingsTest, EachEncodingOfTheTable)
{
    for (const Case& c : Cases)
        EXPECT_EQ(Encode(c.encoding, c.input), c.expected)
            << "encoding " << static_cast<int>(c.encoding) << ", input \"" << c.input << '"';
}

}  // namespace
