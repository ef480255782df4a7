// Random frames of random length, with and without a right CRC, through the decoder of
// every kind and every analog type position. Run under the sanitizers, a read past a frame
// ends the run; the checks below catch a value shown from a frame too short for it.

#include "GuardCodes.h"
#include "RegisterMap.h"
#include "ReplyDecoders.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <set>

namespace {

using namespace ReplyDecoders;
namespace Kind = RegisterMap::Kind;

constexpr std::uint32_t Seed = 20261213;
constexpr int Frames = 40000;
constexpr std::size_t LongestFrame = 300;

// The frame size each kind needs: the bytes it reads and the CRC after them.
const std::map<int, std::size_t> NeededSize{
    {Kind::Ch1, 7},           {Kind::Ch2, 7},          {Kind::Ch3, 7},
    {Kind::Ch4, 7},           {Kind::Ch5, 7},          {Kind::Ch6, 7},
    {Kind::Ch7, 7},           {Kind::Ch8, 7},          {Kind::ModuleTemperature, 7},
    {Kind::AllChannels, 21},  {Kind::CommReset, 8},    {Kind::StationAddress, 7},
    {Kind::ModuleBaudRate, 7}, {Kind::RandomId, 7},    {Kind::SensorType, 7},
    {Kind::AnalogType, 7},    {Kind::Calibration, 7},  {Kind::StopBits, 7},
    {Kind::Parity, 7},        {Kind::UpperLimit, 7},   {Kind::LowerLimit, 7},
    {Kind::AnalogEnable, 7},  {Kind::SensorEnable, 7}, {Kind::AdProtocol1, 7},
    {Kind::AdProtocol2, 7},   {Kind::AdNevra, 7},
};

// Words that take the decoders down their rarer roads.
const std::vector<std::uint16_t> TellingWords{
    RegisterMap::NevraOpenCircuit, RegisterMap::NevraOverRange, 0xF800, GuardCodes::ResetCode, 0x0008, 0x000C,
    0x0025, 0x0042, 0x0017, 0x0000, 0xFFFF, 0x7FFF, 0x8000, 0x0001};

int ListSize(Control list)
{
    switch (list) {
    case Control::bt: return 12;
    case Control::usart_stop:
    case Control::usart_PS: return 3;
    case Control::CV_EN:
    case Control::Sensor_EN: return 2;
    case Control::Array_type: return 10;
    default: return 6;
    }
}

TEST(ReplyDecodersFuzzTest, NoFrameIsReadPastOrShownWhenTooShort)
{
    std::vector<int> kinds{-1, 0, 1, 16, 63, 99, -7};
    for (const auto& [kind, size] : NeededSize)
        kinds.push_back(kind);
    const std::regex unitValue(R"(-?\d+\.\d{3}(V|mA|Ma))");

    std::mt19937 random(Seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::set<std::string> textsSeen;
    std::set<Control> controlsSeen;
    int refusals = 0;
    int tooShort = 0;
    int outsideTheList = 0;

    for (int n = 0; n < Frames; ++n) {
        const int kind = kinds[random() % kinds.size()];
        const int analogPosition = static_cast<int>(random() % 9) - 2;
        Module1::Bytes body(random() % (LongestFrame + 1));
        for (auto& b : body)
            b = static_cast<std::uint8_t>(byte(random));
        if (random() % 2 && body.size() >= 4) {
            const std::uint16_t word = TellingWords[random() % TellingWords.size()];
            const std::size_t at = 3 + random() % 2;
            if (at + 1 < body.size()) {
                body[at] = static_cast<std::uint8_t>(word >> 8);
                body[at + 1] = static_cast<std::uint8_t>(word & 0xFF);
            }
        }
        if (random() % 2 && body.size() >= 2)
            body[1] &= 0x7F;
        // A right CRC on half of them: the window decodes only those, the decoders must survive all.
        const Module1::Bytes candidate = random() % 2 ? Module1::AppendCrc(body) : body;
        const Module1::Bytes frame(candidate.begin(), candidate.end());  // exactly its size, for the sanitizer
        SCOPED_TRACE("kind " + std::to_string(kind) + ", frame " + Module1::BytesToHexText(frame));

        const Decoded decoded = Decode(kind, frame, analogPosition);

        const bool refused = frame.size() >= 5 && (frame[1] & 0x80);
        ASSERT_EQ(decoded.refusal.has_value(), refused);
        const auto needed = NeededSize.find(kind);
        const bool nothingToRead = refused || needed == NeededSize.end() || frame.size() < needed->second;
        if (nothingToRead) {
            ASSERT_TRUE(decoded.texts.empty());
            ASSERT_FALSE(decoded.selection);
            ASSERT_FALSE(decoded.LastValue);
            ASSERT_FALSE(decoded.message);
            refusals += refused;
            tooShort += !refused && needed != NeededSize.end();
            continue;
        }
        for (const TextShown& shown : decoded.texts) {
            ASSERT_FALSE(shown.text.empty());
            if (shown.control == Control::MAV && !std::regex_match(shown.text, unitValue)) {
                ASSERT_TRUE(shown.text == "开路" || shown.text == "超限" || shown.text == "短路") << shown.text;
            }
            controlsSeen.insert(shown.control);
            textsSeen.insert(shown.text);
        }
        if (decoded.selection) {
            ASSERT_GE(decoded.selection->position, decoded.selection->list == Control::Analog_type1 ? -1 : 0);
            ASSERT_LT(decoded.selection->position, ListSize(decoded.selection->list));
            controlsSeen.insert(decoded.selection->list);
        } else if (kind == Kind::ModuleBaudRate) {
            ++outsideTheList;
        }
        if (decoded.message)
            textsSeen.insert(*decoded.message);
    }

    // The run reached every road: each control, each status, each refusal and shortfall.
    EXPECT_EQ(controlsSeen.size(), std::size_t{25});
    for (const char* text : {"错误", "开路", "超限", "短路", "复位成功"})
        EXPECT_TRUE(textsSeen.count(text)) << text;
    EXPECT_GT(refusals, 0);
    EXPECT_GT(tooShort, 0);
    EXPECT_GT(outsideTheList, 0);
}

}  // namespace
