#include "Requests.h"

#include "Encodings.h"
#include "GuardCodes.h"
#include "Prompts.h"
#include "RegisterMap.h"

#include <gtest/gtest.h>

#include <set>

using namespace Requests;

namespace {

Outcome Click(std::string_view button, const Inputs& inputs)
{
    const Row* row = Find(button);
    if (!row) {
        ADD_FAILURE() << "no row for " << button;
        return {};
    }
    return Build(*row, inputs);
}

TEST(RequestsTest, EachButtonHasOneRow)
{
    std::set<std::string_view> buttons;
    for (const Row& row : Table())
        EXPECT_TRUE(buttons.insert(row.button).second) << row.button;
    EXPECT_EQ(buttons.size(), 38u);
}

struct TextCase {
    std::string_view button;
    Inputs inputs;
    std::string text;
};

// Registers of the last channel, the fixed register of the sensor type, and the value writes.
// clang-format off
const TextCase TextCases[] = {
    {"Command8",  {"1"},                 "01 03 00 28 00 01"},
    {"Command12", {"0"},                 "00 03 00 28 00 08"},
    {"Command7",  {"255"},               "FF 03 00 1F 00 01"},
    {"Command28", {"1", 3},              "01 03 00 2F 00 01"},
    {"Command40", {"1", 7},              "01 03 00 CF 00 01"},
    {"Command51", {"1", 7},              "01 03 00 43 00 01"},
    {"Command49", {"1", 7},              "01 03 00 57 00 01"},
    {"Command2",  {"1", 7},              "01 03 01 83 00 01"},
    {"Command52", {"1", 7},              "01 03 01 97 00 01"},
    {"Command43", {"1", 7},              "01 03 02 5F 00 01"},
    {"Command44", {"1", 7},              "01 03 02 5F 00 01"},
    {"Command47", {"1", 7},              "01 03 00 07 00 01"},
    {"Command46", {"1", 7},              "01 04 00 07 00 01"},
    {"Command41", {"1", 2, 2},           "01 06 00 CA 00 2D"},
    {"Command41", {"1", 7, 5},           "01 06 00 CF 00 42"},
    {"Command26", {"1", 7, 9},           "01 06 00 DC 00 17"},
    {"Command26", {"1", -1, 2},          "01 06 00 DC 00 10"},
    {"Command42", {"1", 7, 1},           "01 06 02 5F 00 01"},
    {"Command45", {"1", 0, 0},           "01 06 02 58 00 00"},
    {"Command6",  {"1", -1, 11},         "01 06 00 1F 00 0B"},
    {"Command50", {"1", 0, -1, "12.5"},  "01 06 00 3C 00 7D"},
    {"Command48", {"1", 7, -1, "-3"},    "01 06 00 57 FF E2"},
    {"Command3",  {"1", 7, -1, "-1.5"},  "01 06 01 83 FF F1"},
    {"Command21", {"1", -1, -1, "300"},  "01 06 00 1E 01 2C"},
    {"Command59", {"1"},                 "01 06 00 25 " + Encodings::HiLo(GuardCodes::RestartCode)},
    {"Command13", {"1"},                 "01 06 01 09 " + Encodings::HiLo(GuardCodes::ResetCode)},
};
// clang-format on

TEST(RequestsTest, RequestTexts)
{
    for (const TextCase& c : TextCases) {
        const Outcome outcome = Click(c.button, c.inputs);
        EXPECT_FALSE(outcome.Refused()) << c.button << ": " << outcome.refusal;
        EXPECT_EQ(outcome.text, c.text) << c.button;
    }
}

struct OrderCase {
    const char* what;
    std::string_view button;
    Inputs inputs;
    std::string_view refusal;  // empty: sent
    std::optional<int> kind;
    std::vector<Clear> clears;
};

using enum ClearAction;
namespace Kind = RegisterMap::Kind;

// Which check speaks first, and what a refusal has already done to the kind and the boxes.
// clang-format off
const OrderCase OrderCases[] = {
    {"read, bad station",               "Command8",  {"256"},             Prompts::StationRange,     Kind::Ch1,         {{"CH1", Blank}}},
    {"channel read, no channel",        "Command40", {"1"},               Prompts::ChooseChannel,    Kind::AnalogType,  {}},
    {"calibration read, no channel",    "Command2",  {"1"},               Prompts::ChooseChannel,    Kind::Calibration, {{"just1", Blank}}},
    {"calibration read",                "Command2",  {"1", 0},            "",                        Kind::Calibration, {{"just1", Blank}, {"just1", Empty}}},
    {"calibration read, bad station",   "Command2",  {"x", 0},            Prompts::StationRange,     Kind::Calibration, {{"just1", Blank}, {"just1", Empty}}},
    {"type write, nothing chosen",      "Command41", {"1"},               Prompts::ChooseChannel,    std::nullopt,      {}},
    {"type write, no entry",            "Command41", {"1", 0},            Prompts::ChooseFirst,      std::nullopt,      {}},
    {"type write, typed entry",         "Command41", {"1", 0, 6},         Prompts::ChooseFirst,      std::nullopt,      {}},
    {"enable write, no channel",        "Command42", {"1", -1, 1},        Prompts::ChooseChannel,    Kind::Write,       {}},
    {"enable write, no entry",          "Command42", {"1", 0},            Prompts::ChooseFirst,      Kind::Write,       {}},
    {"sensor enable write, no entry",   "Command45", {"1", 0},            Prompts::ChooseFirst,      Kind::Write,       {}},
    {"rate write, no entry",            "Command6",  {"1"},               Prompts::ChooseFirst,      std::nullopt,      {}},
    {"rate write, bad station",         "Command6",  {"300", -1, 5},      Prompts::StationRange,     std::nullopt,      {}},
    {"limit, no channel, bad value",    "Command50", {"1", -1, -1, "x"},  Prompts::ChooseChannel,    Kind::Write,       {}},
    {"limit, bad value, bad station",   "Command50", {"x", 0, -1, "x"},   Prompts::UpperLimitRange,  Kind::Write,       {}},
    {"lower limit above range",         "Command48", {"1", 0, -1, "3276.8"}, Prompts::LowerLimitRange, Kind::Write,     {}},
    {"calibration below range",         "Command3",  {"1", 0, -1, "-3276.9"}, Prompts::CalibrationRange, Kind::Write,  {}},
    {"station write above range",       "Command21", {"1", -1, -1, "65536"}, Prompts::NewStationRange, Kind::Write,    {}},
    {"station write, empty",            "Command21", {"1", -1, -1, ""},   Prompts::NewStationRange,  Kind::Write,       {}},
};
// clang-format on

TEST(RequestsTest, ChecksInOrderAndWhatARefusalLeaves)
{
    for (const OrderCase& c : OrderCases) {
        const Outcome outcome = Click(c.button, c.inputs);
        EXPECT_EQ(outcome.refusal, c.refusal) << c.what;
        EXPECT_EQ(outcome.text.empty(), !c.refusal.empty()) << c.what;
        EXPECT_EQ(outcome.kind, c.kind) << c.what;
        EXPECT_EQ(outcome.clears, c.clears) << c.what;
    }
}

}  // namespace
