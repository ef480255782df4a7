// Random frames of random length, with and without a right CRC, through the decoder of
// every kind and every analog type position. Run under the sanitizers, a read past a frame
// ends the run; the checks below catch a value shown from a frame too short for it.

#include "FuzzReplies.h"
#include "ReplyDecoders.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using namespace ReplyDecoders;
namespace Kind = RegisterMap::Kind;

constexpr std::uint32_t Seed = 20261213;
constexpr int Frames = 40000;

int ListSize(Control list)
{
    switch (list) {
    case Control::bt: return static_cast<int>(RegisterMap::ModuleBaudRates.size());
    case Control::usart_stop: return static_cast<int>(RegisterMap::StopBitEntries.size());
    case Control::usart_PS: return static_cast<int>(RegisterMap::ParityEntries.size());
    case Control::CV_EN:
    case Control::Sensor_EN: return static_cast<int>(RegisterMap::EnableEntries.size());
    case Control::Array_type: return static_cast<int>(RegisterMap::SensorTypes.size());
    default: return static_cast<int>(RegisterMap::AnalogTypes.size());
    }
}

TEST(ReplyDecodersFuzzTest, NoFrameIsReadPastOrShownWhenTooShort)
{
    const std::vector<int> kinds = [] {
        auto all = FuzzKinds::All();
        all.push_back(Kind::AutoDetect);
        return all;
    }();
    const std::regex unitValue(R"(-?\d+\.\d{3}(V|mA|Ma))");

    FuzzReplies replies(Seed);
    std::set<std::string> textsSeen;
    std::set<Control> controlsSeen;
    int refusals = 0;
    int tooShort = 0;
    int outsideTheList = 0;

    for (int n = 0; n < Frames; ++n) {
        const int kind = kinds[replies.Below(kinds.size())];
        const int analogPosition = replies.AnalogPosition();
        const Module1::Bytes frame = replies.Next();
        SCOPED_TRACE("kind " + std::to_string(kind) + ", frame " + Module1::BytesToHexText(frame));

        const Decoded decoded = Decode(kind, frame, analogPosition);

        const bool refused = FuzzKinds::IsRefusal(frame);
        ASSERT_EQ(decoded.refusal.has_value(), refused);
        if (refused || !FuzzKinds::Holds(kind, frame.size())) {
            ASSERT_TRUE(decoded.texts.empty());
            ASSERT_FALSE(decoded.selection);
            ASSERT_FALSE(decoded.LastValue);
            ASSERT_FALSE(decoded.message);
            refusals += refused;
            tooShort += !refused && FuzzKinds::NeededSize.count(kind);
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
