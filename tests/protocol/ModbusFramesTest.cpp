#include "protocol/ModbusFrames.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using Module1::Bytes;
using ModbusFrames::Fit;

Bytes Hex(std::string_view text)
{
    return Module1::HexTextToBytes(text).value();
}

Bytes Frame(std::string_view withoutCrc)
{
    return Module1::AppendCrc(Hex(withoutCrc));
}

// A request (without its CRC) and a frame heard after it (its CRC appended).
struct FitCase {
    const char* name;
    const char* request;
    const char* frame;
    Fit fit;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.request << " -> " << c.frame;
}

class FitOfTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitOfTest, TellsHowAFrameStandsToItsRequest)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(ModbusFrames::FitOf(Hex(c.request), Frame(c.frame)), c.fit);
    // The request's CRC changes nothing.
    EXPECT_EQ(ModbusFrames::FitOf(Frame(c.request), Frame(c.frame)), c.fit);
}

INSTANTIATE_TEST_SUITE_P(
    RequestsAndReplies, FitOfTest,
    testing::Values(
        FitCase{"ReadAnswered", "01 03 00 28 00 02", "01 03 04 00 7B FF 38", Fit::Reply},
        FitCase{"InputReadAnswered", "01 04 00 00 00 01", "01 04 02 12 34", Fit::Reply},
        FitCase{"ReadRefused", "01 03 00 28 00 02", "01 83 02", Fit::Refusal},
        FitCase{"RefusalWithATail", "01 03 00 28 00 02", "01 83 02 00", Fit::Malformed},
        FitCase{"WrongStation", "01 03 00 28 00 02", "02 03 04 00 7B FF 38", Fit::Other},
        FitCase{"WrongFunction", "01 03 00 28 00 02", "01 04 04 00 7B FF 38", Fit::Other},
        FitCase{"AnotherFunctionsRefusal", "01 03 00 28 00 02", "01 84 02", Fit::Other},
        FitCase{"ShortRead", "01 03 00 28 00 02", "01 03 02 00 7B", Fit::Malformed},
        FitCase{"ByteCountAgainstItsLength", "01 03 00 28 00 02", "01 03 02 00 7B FF 38", Fit::Malformed},
        FitCase{"AnotherMasterAskingTheSame", "01 03 00 28 00 02", "01 03 00 28 00 02", Fit::Other},
        FitCase{"WriteEchoed", "01 06 00 C8 00 42", "01 06 00 C8 00 42", Fit::Reply},
        FitCase{"WriteEchoOfAnotherValue", "01 06 00 C8 00 42", "01 06 00 C8 00 40", Fit::Malformed},
        FitCase{"WriteEchoOfAnotherRegister", "01 06 00 C8 00 42", "01 06 00 C9 00 42", Fit::Malformed},
        FitCase{"WriteRefused", "01 06 00 C8 00 42", "01 86 03", Fit::Refusal},
        FitCase{"WriteOfSeveralConfirmed", "01 10 00 3C 00 02 04 00 64 00 C8", "01 10 00 3C 00 02", Fit::Reply},
        FitCase{"WriteOfSeveralMiscounted", "01 10 00 3C 00 02 04 00 64 00 C8", "01 10 00 3C 00 01", Fit::Malformed},
        FitCase{"StationZeroAnsweredUnderItsOwnAddress", "00 03 00 1E 00 01", "05 03 02 00 05", Fit::Reply},
        FitCase{"StationZeroAnsweredUnderZero", "00 03 00 1E 00 01", "00 03 02 00 05", Fit::Reply},
        FitCase{"StationZeroRefused", "00 03 00 1E 00 01", "05 83 02", Fit::Refusal},
        FitCase{"UnknownFunctionsReply", "01 2B 0E 01 00 00", "01 2B 0E 01", Fit::Malformed}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(FitOf, FramesTooShortToNameAStationAndFunctionAnswerNothing)
{
    EXPECT_EQ(ModbusFrames::FitOf(Hex("01 03 00 28 00 02"), Hex("01")), Fit::Other);
    EXPECT_EQ(ModbusFrames::FitOf(Hex("01 03 00 28 00 02"), Bytes{}), Fit::Other);
    EXPECT_EQ(ModbusFrames::FitOf(Bytes{}, Frame("01 03 02 00 05")), Fit::Other);
}

struct LengthCase {
    const char* name;
    const char* request;
    std::size_t length;
};

void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << c.request;
}

class ReplyLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(ReplyLengthTest, FromTheRequest)
{
    EXPECT_EQ(ModbusFrames::ReplyLength(Hex(GetParam().request)), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ReplyLengthTest,
    testing::Values(LengthCase{"ReadOfOne", "01 03 00 1E 00 01", 7},
                    LengthCase{"ReadOfEightWithCrc", "01 03 00 C8 00 08 C5 F2", 21},
                    LengthCase{"InputReadOfEight", "01 04 00 00 00 08", 21},
                    LengthCase{"LongestRead", "01 03 00 00 00 7D", 255},
                    LengthCase{"WriteSingle", "01 06 00 25 55 AA", 8},
                    LengthCase{"WriteSeveral", "01 10 00 3C 00 02 04 00 64 00 C8", 8},
                    LengthCase{"UnknownFunction", "01 2B 0E 01 00 00", 0},
                    LengthCase{"TooShortToTell", "01 03 00 1E", 0}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

struct StartCase {
    const char* name;
    const char* start;
    std::optional<std::size_t> length;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.start;
}

class LengthFromStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(LengthFromStartTest, FromTheReplysFirstBytes)
{
    EXPECT_EQ(ModbusFrames::LengthFromStart(Hex(GetParam().start)), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    ReplyStarts, LengthFromStartTest,
    testing::Values(StartCase{"StationOnly", "01", std::nullopt},
                    StartCase{"ReadWithoutItsByteCount", "01 03", std::nullopt},
                    StartCase{"ReadOfTwo", "01 03 04", 9},
                    StartCase{"InputReadOfEight", "01 04 10 00", 21},
                    StartCase{"WriteEcho", "01 06", 8},
                    StartCase{"Refusal", "01 83", 5},
                    StartCase{"RefusalOfAWrite", "01 86 02", 5},
                    StartCase{"FunctionNoReplyHereCarries", "01 2B 0E", 0}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(CrcRight, OnlyAFrameOfAtLeastFourBytesClosedByItsCrc)
{
    EXPECT_TRUE(ModbusFrames::CrcRight(Frame("01 03 02 00 05")));
    EXPECT_TRUE(ModbusFrames::CrcRight(Frame("01 83")));
    EXPECT_FALSE(ModbusFrames::CrcRight(Frame("01")));
    EXPECT_FALSE(ModbusFrames::CrcRight(Hex("01 03 02 00 05 00 00")));
    EXPECT_FALSE(ModbusFrames::CrcRight(Bytes{}));
}

TEST(CrcRight, APieceInsideBytes)
{
    Bytes glued = Frame("01 03 02 00 05");
    const Bytes second = Frame("01 06 00 C8 00 42");
    glued.insert(glued.end(), second.begin(), second.end());
    EXPECT_TRUE(ModbusFrames::CrcRight(glued, 0, 7));
    EXPECT_TRUE(ModbusFrames::CrcRight(glued, 7, 8));
    EXPECT_FALSE(ModbusFrames::CrcRight(glued, 0, 8));
    EXPECT_FALSE(ModbusFrames::CrcRight(glued, 7, 9));
    EXPECT_FALSE(ModbusFrames::CrcRight(glued, 16, 4));
}

}  // namespace
