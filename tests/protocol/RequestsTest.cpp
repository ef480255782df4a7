#include "protocol/Requests.h"

#include "protocol/Encodings.h"
#include "protocol/GuardCodes.h"
#include "protocol/Prompts.h"
#include "protocol/RegisterMap.h"

#include <gtest/gtest.h>

#include <set>

using namespace Requests;

namespace {

using enum Request;

Outcome Ask(Request request, const Inputs& inputs)
{
    return Build(Find(request), inputs);
}

TEST(RequestsTest, EachRequestHasOneRow)
{
    std::set<Request> requests;
    for (const Row& row : Table())
        EXPECT_TRUE(requests.insert(row.request).second) << static_cast<int>(row.request);
    for (int r = 0; r <= static_cast<int>(WriteCalibration); ++r)
        EXPECT_TRUE(requests.count(static_cast<Request>(r))) << r;
    EXPECT_EQ(requests.size(), 38u);
}

struct TextCase {
    Request request;
    Inputs inputs;
    std::string text;
};

// Registers of the last channel, the fixed register of the sensor type, and the value writes.
// clang-format off
const TextCase TextCases[] = {
    {ReadCh1Value,        {"1"},                "01 03 00 28 00 01"},
    {ReadAllValues,       {"0"},                "00 03 00 28 00 08"},
    {ReadBaudRate,        {"255"},              "FF 03 00 1F 00 01"},
    {ReadCh8Value,        {"1", 3},             "01 03 00 2F 00 01"},
    {ReadAnalogType,      {"1", 7},             "01 03 00 CF 00 01"},
    {ReadUpperLimit,      {"1", 7},             "01 03 00 43 00 01"},
    {ReadLowerLimit,      {"1", 7},             "01 03 00 57 00 01"},
    {ReadCalibration,     {"1", 7},             "01 03 01 83 00 01"},
    {ReadAdNevra,         {"1", 7},             "01 03 01 97 00 01"},
    {ReadAnalogEnable,    {"1", 7},             "01 03 02 5F 00 01"},
    {ReadSensorEnable,    {"1", 7},             "01 03 02 5F 00 01"},
    {ReadAdProtocol1,     {"1", 7},             "01 03 00 07 00 01"},
    {ReadAdProtocol2,     {"1", 7},             "01 04 00 07 00 01"},
    {WriteAnalogType,     {"1", 2, 2},          "01 06 00 CA 00 2D"},
    {WriteAnalogType,     {"1", 7, 5},          "01 06 00 CF 00 42"},
    {WriteSensorType,     {"1", 7, 9},          "01 06 00 DC 00 17"},
    {WriteSensorType,     {"1", -1, 2},         "01 06 00 DC 00 10"},
    {WriteAnalogEnable,   {"1", 7, 1},          "01 06 02 5F 00 01"},
    {WriteSensorEnable,   {"1", 0, 0},          "01 06 02 58 00 00"},
    {WriteBaudRate,       {"1", -1, 11},        "01 06 00 1F 00 0B"},
    {WriteUpperLimit,     {"1", 0, -1, "12.5"}, "01 06 00 3C 00 7D"},
    {WriteLowerLimit,     {"1", 7, -1, "-3"},   "01 06 00 57 FF E2"},
    {WriteCalibration,    {"1", 7, -1, "-1.5"}, "01 06 01 83 FF F1"},
    {WriteStationAddress, {"1", -1, -1, "300"}, "01 06 00 1E 01 2C"},
    {Restart,             {"1"},                "01 06 00 25 " + Encodings::HiLo(GuardCodes::RestartCode)},
    {ResetCommunication,  {"1"},                "01 06 01 09 " + Encodings::HiLo(GuardCodes::ResetCode)},
};
// clang-format on

TEST(RequestsTest, RequestTexts)
{
    for (const TextCase& c : TextCases) {
        const Outcome outcome = Ask(c.request, c.inputs);
        EXPECT_FALSE(outcome.Refused()) << static_cast<int>(c.request) << ": " << outcome.refusal;
        EXPECT_EQ(outcome.text, c.text) << static_cast<int>(c.request);
    }
}

struct OrderCase {
    const char* what;
    Request request;
    Inputs inputs;
    std::string_view refusal;  // empty: sent
    bool choicesMade;
};

// Which check speaks first, and whether the channel and the entry the request needs were there
// (the boxes emptied after them).
// clang-format off
const OrderCase OrderCases[] = {
    {"read, bad station",             ReadCh1Value,        {"256"},                 Prompts::StationRange,     true},
    {"channel read, no channel",      ReadAnalogType,      {"1"},                   Prompts::ChooseChannel,    false},
    {"calibration read, no channel",  ReadCalibration,     {"1"},                   Prompts::ChooseChannel,    false},
    {"calibration read",              ReadCalibration,     {"1", 0},                "",                        true},
    {"calibration read, bad station", ReadCalibration,     {"x", 0},                Prompts::StationRange,     true},
    {"type write, nothing chosen",    WriteAnalogType,     {"1"},                   Prompts::ChooseChannel,    false},
    {"type write, no entry",          WriteAnalogType,     {"1", 0},                Prompts::ChooseFirst,      false},
    {"type write, typed entry",       WriteAnalogType,     {"1", 0, 6},             Prompts::ChooseFirst,      false},
    {"enable write, no channel",      WriteAnalogEnable,   {"1", -1, 1},            Prompts::ChooseChannel,    false},
    {"enable write, no entry",        WriteAnalogEnable,   {"1", 0},                Prompts::ChooseFirst,      false},
    {"sensor enable write, no entry", WriteSensorEnable,   {"1", 0},                Prompts::ChooseFirst,      false},
    {"rate write, no entry",          WriteBaudRate,       {"1"},                   Prompts::ChooseFirst,      false},
    {"rate write, bad station",       WriteBaudRate,       {"300", -1, 5},          Prompts::StationRange,     true},
    {"limit, no channel, bad value",  WriteUpperLimit,     {"1", -1, -1, "x"},      Prompts::ChooseChannel,    false},
    {"limit, bad value, bad station", WriteUpperLimit,     {"x", 0, -1, "x"},       Prompts::UpperLimitRange,  true},
    {"lower limit above range",       WriteLowerLimit,     {"1", 0, -1, "3276.8"},  Prompts::LowerLimitRange,  true},
    {"calibration below range",       WriteCalibration,    {"1", 0, -1, "-3276.9"}, Prompts::CalibrationRange, true},
    {"station write above range",     WriteStationAddress, {"1", -1, -1, "65536"},  Prompts::NewStationRange,  true},
    {"station write, empty",          WriteStationAddress, {"1", -1, -1, ""},       Prompts::NewStationRange,  true},
};
// clang-format on

TEST(RequestsTest, ChecksInOrderAndWhatARefusalLeaves)
{
    for (const OrderCase& c : OrderCases) {
        const Outcome outcome = Ask(c.request, c.inputs);
        EXPECT_EQ(outcome.refusal, c.refusal) << c.what;
        EXPECT_EQ(outcome.text.empty(), !c.refusal.empty()) << c.what;
        EXPECT_EQ(outcome.choicesMade, c.choicesMade) << c.what;
    }
}

}  // namespace
