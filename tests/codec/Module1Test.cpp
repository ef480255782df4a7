#include "codec/Module1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using Module1::Bytes;

namespace {

Bytes Hex(std::string_view text)
{
    return Module1::HexTextToBytes(text).value();
}

struct CrcCase {
    const char* request;
    const char* frame;
};

void PrintTo(const CrcCase& c, std::ostream* out)
{
    *out << c.request << " -> " << c.frame;
}

// "01 03 00 28 00 01" as a test's name: 01_03_00_28_00_01.
std::string Underscored(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

class AppendCrcTest : public testing::TestWithParam<CrcCase> {};

TEST_P(AppendCrcTest, AppendsCrcLowByteFirst)
{
    const auto& c = GetParam();
    EXPECT_EQ(Module1::BytesToHexText(Module1::AppendCrc(Hex(c.request))), c.frame);
}

INSTANTIATE_TEST_SUITE_P(ModbusRequests, AppendCrcTest,
                         testing::Values(CrcCase{"01 03 00 28 00 01", "01 03 00 28 00 01 04 02"},
                                         CrcCase{"00 03 00 00 00 05", "00 03 00 00 00 05 84 18"},
                                         CrcCase{"01 06 00 CA 00 2D", "01 06 00 CA 00 2D 69 E9"},
                                         CrcCase{"01 03 02 00 FA", "01 03 02 00 FA 38 07"}),
                         [](const testing::TestParamInfo<CrcCase>& info) { return Underscored(info.param.request); });

TEST(Crc16, OfNoBytesIsFFFF)
{
    std::uint8_t crcL = 0;
    std::uint8_t crcH = 0;
    Module1::Crc16({}, 0, crcL, crcH);
    EXPECT_EQ(crcL, 0xFF);
    EXPECT_EQ(crcH, 0xFF);
}

TEST(Crc16, CoversOnlyTheFirstNumsBytes)
{
    std::uint8_t crcL = 0;
    std::uint8_t crcH = 0;
    Module1::Crc16(Hex("01 03 00 28 00 01 99 99"), 6, crcL, crcH);
    EXPECT_EQ(crcL, 0x04);
    EXPECT_EQ(crcH, 0x02);
}

TEST(CheckFrameCrc, AcceptsOnlyAFrameWhoseLastTwoBytesAreItsCrc)
{
    EXPECT_TRUE(Module1::CheckFrameCrc(Hex("01 03 00 28 00 01 04 02"), 8));
    EXPECT_FALSE(Module1::CheckFrameCrc(Hex("01 03 00 28 00 01 02 04"), 8));
    EXPECT_FALSE(Module1::CheckFrameCrc(Hex("01 03 00 28 00 01 04 03"), 8));
    // Nums limits the check to a leading frame.
    EXPECT_TRUE(Module1::CheckFrameCrc(Hex("01 03 00 28 00 01 04 02 55"), 8));
}

TEST(CheckFrameCrc, TwoBytesAreNeverAFrame)
{
    // FF FF is the CRC of zero bytes, so only the length rule rejects it.
    EXPECT_FALSE(Module1::CheckFrameCrc(Hex("FF FF"), 2));
    EXPECT_FALSE(Module1::CheckFrameCrc(Hex("00 00"), 2));
}

TEST(CheckFrameCrc, NumsBeyondTheDataIsFalse)
{
    EXPECT_FALSE(Module1::CheckFrameCrc(Hex("01 03 00 28 00 01 04 02"), 9));
}

TEST(BytesToHexText, TwoUpperCaseDigitsJoinedBySpaces)
{
    EXPECT_EQ(Module1::BytesToHexText({0x0A, 0xFF}), "0A FF");
    EXPECT_EQ(Module1::BytesToHexText({0x00}), "00");
    EXPECT_EQ(Module1::BytesToHexText({}), "");
}

TEST(HexTextToBytes, TrimsBlanksAndReadsEachPiece)
{
    EXPECT_EQ(Module1::HexTextToBytes(" 03 00"), (Bytes{0x03, 0x00}));
    EXPECT_EQ(Module1::HexTextToBytes("01 03 00 28 00 01  "), (Bytes{0x01, 0x03, 0x00, 0x28, 0x00, 0x01}));
    EXPECT_EQ(Module1::HexTextToBytes("a ff 0"), (Bytes{0x0A, 0xFF, 0x00}));
    EXPECT_EQ(Module1::HexTextToBytes("01,02", ","), (Bytes{0x01, 0x02}));
}

struct BadText {
    const char* name;
    const char* text;
};

void PrintTo(const BadText& bad, std::ostream* out)
{
    *out << testing::PrintToString(std::string(bad.text));
}

class RejectedHexText : public testing::TestWithParam<BadText> {};

TEST_P(RejectedHexText, IsRejectedAsAWhole)
{
    EXPECT_FALSE(Module1::HexTextToBytes(GetParam().text).has_value()) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(BadPieces, RejectedHexText,
                         testing::Values(BadText{"Empty", ""}, BadText{"OnlyBlanks", "   "},
                                         BadText{"EmptyPiece", "01  03"}, BadText{"NotAHexDigit", "01 G3"},
                                         BadText{"ThreeDigits", "01 100"}, BadText{"AboveFF", "01 1FF"},
                                         BadText{"Negative", "01 -1"}, BadText{"CPrefix", "0x01"},
                                         BadText{"TabForDelimiter", "01\t03"}, BadText{"PlusSign", "01 +3"}),
                         [](const testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

}  // namespace
