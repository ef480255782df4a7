#include "codec/Mbap.h"

#include <gtest/gtest.h>

namespace Module1 {
namespace {

// Station 1, read 4 holding registers from 0x0010: the frame the window sends.
const Bytes ReadRequest = AppendCrc({0x01, 0x03, 0x00, 0x10, 0x00, 0x04});

TEST(Mbap, CarriesAnRtuRequestWithoutItsCrc)
{
    const auto adu = MbapFromRtu(ReadRequest, 0x1234);
    ASSERT_TRUE(adu);
    EXPECT_EQ(*adu, (Bytes{0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x10, 0x00, 0x04}));
}

TEST(Mbap, RefusesAFrameWhoseCrcIsWrongOrThatHoldsNoFunction)
{
    Bytes damaged = ReadRequest;
    damaged.back() ^= 0x01;
    EXPECT_FALSE(MbapFromRtu(damaged, 1));
    EXPECT_FALSE(MbapFromRtu(AppendCrc({0x01}), 1));
}

TEST(Mbap, ReplyBecomesRtuWithItsCrc)
{
    const Bytes rtu = RtuFromMbap({7, 0x05, {0x83, 0x02}});
    EXPECT_EQ(rtu, AppendCrc({0x05, 0x83, 0x02}));
    EXPECT_TRUE(CheckFrameCrc(rtu, static_cast<int>(rtu.size())));
}

// A gateway's reply as it may arrive: split anywhere, or two in one segment.
TEST(MbapStream, CutsFramesArrivingInPiecesOrTogether)
{
    const Bytes first{0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02, 0x12, 0x34};
    const Bytes second{0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x02, 0x83, 0x02};
    Bytes stream = first;
    stream.insert(stream.end(), second.begin(), second.end());

    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        MbapStream cutter;
        std::vector<MbapFrame> frames;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            cutter.Push(stream.data() + at, std::min(piece, stream.size() - at));
            while (const auto frame = cutter.Next())
                frames.push_back(*frame);
        }
        ASSERT_EQ(frames.size(), 2u) << "pieces of " << piece;
        EXPECT_EQ(frames[0].transaction, 1);
        EXPECT_EQ(frames[0].pdu, (Bytes{0x03, 0x02, 0x12, 0x34}));
        EXPECT_EQ(frames[1].transaction, 2);
        EXPECT_EQ(frames[1].unit, 2);
        EXPECT_EQ(frames[1].pdu, (Bytes{0x83, 0x02}));
        EXPECT_EQ(cutter.Dropped(), 0u);
    }
}

// Raw RTU on a gateway's port, or a header with a length no PDU has: nothing is taken from it.
TEST(MbapStream, DropsWhatCannotBeMbap)
{
    MbapStream cutter;
    const Bytes rtu = AppendCrc({0x01, 0x03, 0x02, 0x12, 0x34});
    cutter.Push(rtu.data(), rtu.size());
    EXPECT_FALSE(cutter.Next());
    EXPECT_EQ(cutter.Dropped(), rtu.size());

    const Bytes tooLong{0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01};
    cutter.Push(tooLong.data(), tooLong.size());
    EXPECT_FALSE(cutter.Next());
    EXPECT_EQ(cutter.Dropped(), rtu.size() + tooLong.size());
}

}  // namespace
}  // namespace Module1
