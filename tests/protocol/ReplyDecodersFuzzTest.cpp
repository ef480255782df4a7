// Random frames of random length, with and without a right CRC, through the decoder of
// every kind and every analog type position. Run under the sanitizers, a read past a frame
// ends the run; the checks below catch a value shown from a frame too short for it.

#include "protocol/ReplyDecoders.h"
#include "tests/support/FuzzReplies.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using namespace ReplyDecoders;
namespace Kind = RegisterMap::Kind;

constexpr std::uint32_t Seed = 20261213;
constexpr int Frames = 40000;

// The entries of the list a kind names a position in.
int ListSize(int kind)
{
    switch (kind) {
    case Kind::ModuleBaudRate: return static_cast<int>(RegisterMap::ModuleBaudRates.size());
    case Kind::StopBits: return static_cast<int>(RegisterMap::StopBitEntries.size());
    case Kind::Parity: return static_cast<int>(RegisterMap::ParityEntries.size());
    case Kind::AnalogEnable:
    case Kind::SensorEnable: return static_cast<int>(RegisterMap::EnableEntries.size());
    case Kind::SensorType: return static_cast<int>(RegisterMap::SensorTypes.size());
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
    std::set<int> kindsShown;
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
            ASSERT_TRUE(decoded.values.empty());
            ASSERT_FALSE(decoded.signal);
            ASSERT_FALSE(decoded.entry);
            ASSERT_FALSE(decoded.LastValue);
            ASSERT_FALSE(decoded.message);
            refusals += refused;
            tooShort += !refused && FuzzKinds::NeededSize.count(kind);
            continue;
        }
        for (const std::string& text : decoded.values) {
            ASSERT_FALSE(text.empty());
            kindsShown.insert(kind);
            textsSeen.insert(text);
        }
        if (decoded.signal) {
            if (!std::regex_match(*decoded.signal, unitValue)) {
                ASSERT_TRUE(*decoded.signal == "开路" || *decoded.signal == "超限" || *decoded.signal == "短路")
                    << *decoded.signal;
            }
            textsSeen.insert(*decoded.signal);
        }
        if (decoded.entry) {
            ASSERT_GE(*decoded.entry, kind == Kind::AnalogType ? -1 : 0);
            ASSERT_LT(*decoded.entry, ListSize(kind));
            kindsShown.insert(kind);
        } else if (kind == Kind::ModuleBaudRate) {
            ++outsideTheList;
        }
        if (decoded.message)
            textsSeen.insert(*decoded.message);
    }

    // The run reached every road: each kind that shows a value or an entry, each status, each
    // refusal and shortfall.
    EXPECT_EQ(kindsShown.size(), std::size_t{25});
    for (const char* text : {"错误", "开路", "超限", "短路", "复位成功"})
        EXPECT_TRUE(textsSeen.count(text)) << text;
    EXPECT_GT(refusals, 0);
    EXPECT_GT(tooShort, 0);
    EXPECT_GT(outsideTheList, 0);
}

}  // namespace
