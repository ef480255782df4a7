/*
 * Checks that StreamCutter cuts a byte stream into frames by each frame's length and CRC, not by
 * gaps between arrivals. The parameterised cases feed the same frames packed into different pieces
 * and expect the same frames back. A frame left incomplete when the stream ends comes out only
 * after Finish. Two more tests show that a long pause inside a frame does not cut it, and that a
 * frame whose rest never comes is given up at its Deadline. They also show that an overlong
 * garbage run keeps only HeardFrame::Capacity bytes but counts them all.
 */
#include "ctl/bus/StreamCutter.h"
#include "tests/ctl/bus/BusFrames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Vk35Ctl;
using namespace BusFrames;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Module1::Bytes;

const Bytes ReadTypes = Framed({1, 0x03, 0x00, 0x80, 0x00, 0x03});
const Bytes TypesReply = Framed({1, 0x03, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03});
// A write whose length the cutter can only learn from the byte count inside the request.
const Bytes WriteTwo = Framed({1, 0x10, 0x00, 0x80, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02});
const Bytes WriteTwoReply = Framed({1, 0x10, 0x00, 0x80, 0x00, 0x02});
const Bytes Refused = Framed({1, 0x83, 0x02});
const Bytes Noise{0x55, 0x03, 0xFF, 0x12};

struct StreamCase {
    std::string name;
    std::vector<Bytes> pieces;  // as the server's packing sent them
    std::vector<Bytes> frames;  // what is heard, the last ones only once the stream ends
};

void PrintTo(const StreamCase& c, std::ostream* out)
{
    *out << c.name;
}

// `bytes` cut at the given places.
std::vector<Bytes> CutAt(const Bytes& bytes, std::vector<std::size_t> at)
{
    std::vector<Bytes> pieces;
    std::size_t from = 0;
    // Appending the end makes the last piece run to it: 10 bytes cut at {3, 7} give pieces of 3, 4
    // and 3 bytes.
    at.push_back(bytes.size());
    for (const std::size_t to : at) {
        pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                            bytes.begin() + static_cast<std::ptrdiff_t>(to));
        from = to;
    }
    return pieces;
}

Bytes All(std::vector<Bytes> frames)
{
    Bytes all;
    for (const Bytes& frame : frames)
        all.insert(all.end(), frame.begin(), frame.end());
    return all;
}

std::vector<Bytes> OneByteEach(const Bytes& bytes)
{
    std::vector<Bytes> pieces;
    for (const std::uint8_t byte : bytes)
        pieces.push_back({byte});
    return pieces;
}

std::vector<StreamCase> StreamCases()
{
    const Bytes exchange = All({ReadTypes, TypesReply});
    // In the straddling case the cuts fall at fixed offsets 5, 14 and 20, wherever the four frames
    // end. In the wrong-CRC case the last CRC byte is replaced by 0x00, so the broken frame is one
    // garbage run and StationReply is still found after it. In the last case only 6 bytes of
    // TypesReply arrive, and they come out only once Finish ends the stream.
    return {
        {"ARequestAndItsReplyInOnePiece", {exchange}, {ReadTypes, TypesReply}},
        {"OneByteAPiece", OneByteEach(exchange), {ReadTypes, TypesReply}},
        {"PiecesThatStraddleFrames",
         CutAt(All({ReadStation, StationReply, ReadTypes, TypesReply}), {5, 14, 20}),
         {ReadStation, StationReply, ReadTypes, TypesReply}},
        {"AWriteOfSeveralRegistersByItsByteCount", {All({WriteTwo, WriteTwoReply})}, {WriteTwo, WriteTwoReply}},
        {"ARefusal", {All({ReadTypes, Refused, ReadStation})}, {ReadTypes, Refused, ReadStation}},
        {"NoiseAheadOfAFrameIsOneGarbageRun", {All({Noise, ReadStation})}, {Noise, ReadStation}},
        {"AFrameWithAWrongCrcIsGarbageUpToTheNextFrame",
         {All({Bytes(ReadStation.begin(), ReadStation.end() - 1), {0x00}, StationReply})},
         {Joined(Bytes(ReadStation.begin(), ReadStation.end() - 1), {0x00}), StationReply}},
        {"AFrameCutShortAtTheEnd", {All({ReadStation, Bytes(TypesReply.begin(), TypesReply.begin() + 6)})},
         {ReadStation, Bytes(TypesReply.begin(), TypesReply.begin() + 6)}},
    };
}

class StreamCutting : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamCutting, CutsByLengthAndCrcWhateverThePieces)
{
    const StreamCase& c = GetParam();
    // A 1 s deadline, far beyond the 1 ms steps, so no frame here is given up for time.
    StreamCutter cutter(1s);
    auto now = Clock::now();
    for (const Bytes& piece : c.pieces) {
        now += 1ms;
        cutter.Feed(piece.data(), piece.size(), now, std::chrono::system_clock::now());
    }
    std::vector<Bytes> heard;
    for (const HeardFrame& frame : cutter.Take())
        heard.push_back(frame.bytes);
    // Frames completed during feeding come out first; Finish then gives out whatever was still
    // open.
    cutter.Finish();
    for (const HeardFrame& frame : cutter.Take())
        heard.push_back(frame.bytes);
    EXPECT_EQ(heard, c.frames);
}

INSTANTIATE_TEST_SUITE_P(, StreamCutting, testing::ValuesIn(StreamCases()),
                         [](const auto& info) { return info.param.name; });

TEST(StreamCutter, AFrameIsWholeOnlyAtItsLengthAndNeverByASilence)
{
    StreamCutter cutter(500ms);
    const auto start = Clock::now();
    const auto wall = std::chrono::system_clock::now();
    // A packing pause far longer than any frame gap, inside the reply.
    cutter.Feed(TypesReply.data(), 4, start, wall);
    // 200 ms of silence inside the frame, still short of the 500 ms deadline, cuts nothing.
    cutter.Settle(start + 200ms);
    EXPECT_TRUE(cutter.Take().empty());
    cutter.Feed(TypesReply.data() + 4, TypesReply.size() - 4, start + 200ms, wall + 200ms);
    const auto frames = cutter.Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, TypesReply);
    // The frame's start is the wall time of its first piece, not its last.
    EXPECT_EQ(frames[0].start, wall);
    // A completed frame leaves no deadline pending.
    EXPECT_FALSE(cutter.Deadline());
}

TEST(StreamCutter, GivesUpOnARestThatNeverComesAndKeepsMemoryBounded)
{
    StreamCutter cutter(500ms);
    const auto start = Clock::now();
    const auto wall = std::chrono::system_clock::now();
    cutter.Feed(TypesReply.data(), 4, start, wall);
    // The deadline is 500 ms after the piece that left the frame open.
    ASSERT_EQ(cutter.Deadline(), start + 500ms);
    cutter.Settle(start + 499ms);
    EXPECT_TRUE(cutter.Take().empty());
    // At exactly the deadline the four bytes are given up as one frame.
    cutter.Settle(start + 500ms);
    EXPECT_EQ(cutter.Take().size(), 1u);

    const std::vector<std::uint8_t> flood(1000, 0x55);
    // A 1000-byte garbage run, ended by a whole ReadStation after it.
    cutter.Feed(flood.data(), flood.size(), start + 600ms, wall);
    cutter.Feed(ReadStation.data(), ReadStation.size(), start + 601ms, wall);
    const auto frames = cutter.Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].length, 1000u);
    // The run keeps only Capacity bytes, while its length counts all 1000.
    EXPECT_EQ(frames[0].bytes.size(), HeardFrame::Capacity);
    EXPECT_EQ(frames[1].bytes, ReadStation);
}

}  // namespace
