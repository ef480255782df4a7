/*
 * Checks how ClassifyProbe reads what was heard after a read of the station address: its
 * ProbeShape, whether the request's echo came first, and how many foreign frames and requests were
 * among the bytes. The heard bytes are built from fixed frames by joining them, flipping single
 * bits, adding tails and laying two transmissions over each other. A last test checks that a read
 * sent to station 0 accepts a reply or a refusal from whatever station answers.
 */
#include "ctl/bus/ProbeReplies.h"
#include "tests/ctl/bus/BusFrames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Vk35Ctl;
using namespace BusFrames;

// Two transmitters on one pair, the second starting halfway through the first: a 0 bit wins.
Module1::Bytes Overlapped(const Module1::Bytes& first, const Module1::Bytes& second)
{
    // The second frame starts at half the first's length: two 8-byte frames give a 12-byte line
    // whose bytes 4 to 7 are ANDed from both.
    const std::size_t offset = first.size() / 2;
    // Starts at all ones, so ANDing each transmitter's bytes in keeps a 1 only where every
    // transmitter sent a 1.
    Module1::Bytes line(offset + second.size(), 0xFF);
    for (std::size_t i = 0; i < first.size(); ++i)
        line[i] &= first[i];
    for (std::size_t i = 0; i < second.size(); ++i)
        line[offset + i] &= second[i];
    return line;
}

// What doctor heard after its read of the station address, and how that is taken.
struct HeardCase {
    std::string name;
    Module1::Bytes heard;
    ProbeShape shape;
    bool echoed;
    int foreignFrames = 0;
    int foreignRequests = 0;  // of them
};

void PrintTo(const HeardCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<HeardCase> HeardCases()
{
    Module1::Bytes wrongCrc = StationReply;
    // Flips one bit in the last CRC byte.
    wrongCrc.back() ^= 0x40;
    const Module1::Bytes withTail = Joined(StationReply, {0x01, 0x03, 0x02});
    Module1::Bytes garbledSecond = StationReply;
    // Alters a data byte of the second copy, so only that copy's CRC fails.
    garbledSecond[4] ^= 0x08;
    const Module1::Bytes otherStation = Framed({2, 0x03, 0x02, 0x00, 0x01});
    // Station 1, like the reply, but with another value; joined to the reply the case expects
    // Double, and laid over it the case expects Overlap.
    const Module1::Bytes otherModule = Framed({1, 0x03, 0x02, 0x00, 0x07});
    // A line that never falls silent: frames heard from the middle of one on.
    const Module1::Bytes midStream =
        Joined(Joined({0x02, 0x00, 0x19, 0x44}, OtherMastersRead), Joined({0x01, 0x03}, OtherMastersRead));
    return {
        {"Nothing", {}, ProbeShape::Silence, false},
        {"TheEchoAlone", ReadStation, ProbeShape::EchoOnly, true},
        {"TheReply", StationReply, ProbeShape::Reply, false},
        {"EchoThenTheReply", Joined(ReadStation, StationReply), ProbeShape::Reply, true},
        {"ARefusal", Framed({1, 0x83, 0x02}), ProbeShape::Exception, false},
        {"AFlippedBit", wrongCrc, ProbeShape::WrongCrc, false},
        {"TwoWholeReplies", Joined(StationReply, StationReply), ProbeShape::Double, false},
        {"AReplyAndAnotherModules", Joined(StationReply, otherModule), ProbeShape::Double, false},
        {"TwoRepliesOneOverTheOther", Overlapped(StationReply, otherModule), ProbeShape::Overlap, false},
        {"AReplyWithATail", withTail, ProbeShape::Garbled, false},
        {"AReplyWithAGarbledSecondFrame", Joined(StationReply, garbledSecond), ProbeShape::Garbled, false},
        {"AnotherStationsReply", otherStation, ProbeShape::Foreign, false, 1},
        {"AnotherMastersRead", OtherMastersRead, ProbeShape::Foreign, false, 1, 1},
        {"TheReplyAndAnotherMastersRead", Joined(StationReply, OtherMastersRead), ProbeShape::Reply, false, 1, 1},
        {"ALineThatNeverFallsSilent", midStream, ProbeShape::Foreign, false, 2, 2},
        {"TooShort", {0x01, 0x03}, ProbeShape::Garbled, false},
    };
}

class ClassifyProbe : public ::testing::TestWithParam<HeardCase> {};

TEST_P(ClassifyProbe, TellsTheShapeOfWhatCameBack)
{
    const HeardCase& c = GetParam();
    // Every case is taken as heard after sending ReadStation.
    const ProbeReply probe = Vk35Ctl::ClassifyProbe(ReadStation, c.heard);
    EXPECT_EQ(probe.shape, c.shape);
    EXPECT_EQ(probe.echoed, c.echoed);
    EXPECT_EQ(probe.foreignFrames, c.foreignFrames);
    EXPECT_EQ(probe.foreignRequests, c.foreignRequests);
}

INSTANTIATE_TEST_SUITE_P(Heard, ClassifyProbe, ::testing::ValuesIn(HeardCases()),
                         [](const ::testing::TestParamInfo<HeardCase>& info) { return info.param.name; });

TEST(StationZeroProbe, AModuleAnswersUnderWhicheverAddressItHas)
{
    // A read sent to station 0, which any module answers under its own address.
    const Module1::Bytes anyStation = Framed({0, 0x03, 0x00, 0x1E, 0x00, 0x01});
    EXPECT_EQ(Vk35Ctl::ClassifyProbe(anyStation, Framed({5, 0x03, 0x02, 0x00, 0x05})).shape, ProbeShape::Reply);
    EXPECT_EQ(Vk35Ctl::ClassifyProbe(anyStation, Framed({0, 0x03, 0x02, 0x00, 0x05})).shape, ProbeShape::Reply);
    EXPECT_EQ(Vk35Ctl::ClassifyProbe(anyStation, Framed({5, 0x83, 0x02})).shape, ProbeShape::Exception);
}

}  // namespace
