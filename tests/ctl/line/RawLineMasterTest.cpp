/*
 * Drives RawLineMaster over a FakeRawLine whose scripted server answers the n-th request with a
 * read-holding reply carrying 1000 + n, so a read that picks up a stale or foreign reply shows it
 * by its value. Rows vary the baud rate, latency, byte-by-byte delivery, late replies, an extra
 * frame and a split frame. Each read must get its own value or a failure. A second test checks the
 * time awaited for a reply and the packing allowance.
 */
#include "ctl/line/RawLineMaster.h"
#include "tests/ctl/line/FakeRawLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vk35Ctl;
using namespace std::chrono_literals;
using Piece = FakeRawLine::Piece;
using Clock = RawLine::Clock;

namespace {

constexpr std::uint8_t Station = 1;
constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint16_t Register = 0x0020;

// Station, function 03, byte count 2, the value high byte first, then the CRC: 7 bytes in all.
Module1::Bytes ReplyWith(std::uint16_t value)
{
    return Module1::AppendCrc(
        {Station, ReadHolding, 2, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

// The n-th reply (from 0) holds 1000 + n, so a reply taken for another request's shows.
std::uint16_t ValueOfReply(int n)
{
    return static_cast<std::uint16_t>(1000 + n);
}

std::vector<Piece> Whole(Clock::duration at, int n)
{
    return {{at, ReplyWith(ValueOfReply(n))}};
}

// The reply a byte at a time, `apart` between bytes, as a server that packs each alone.
std::vector<Piece> Bytewise(Clock::duration at, Clock::duration apart, int n)
{
    // The last byte lands at at plus six times apart. With 35 ms apart, one reply spreads over 210
    // ms.
    std::vector<Piece> pieces;
    for (const std::uint8_t byte : ReplyWith(ValueOfReply(n))) {
        pieces.push_back({at, {byte}});
        at += apart;
    }
    return pieces;
}

using Server = std::function<std::vector<Piece>(int n)>;

struct Expected {
    Failure failure;
    // -1 where no value is expected, as for a failure.
    int reply = -1;  // which reply's value the read returns
};

struct Case {
    std::string name;
    Line line;
    Server server;
    std::vector<Expected> reads;
};

const Line Fast{9600, 1, 'N'};
const Line Slow{1200, 1, 'N'};
const auto Prompt = 5ms;

}  // namespace

// Two or three reads of one register through a device server with a fault: each read gets
// its own reply or a failure, never another request's.
TEST(RawLineMaster, TakesEachRepliesOwnValueOrNoneThroughAServersFaults)
{
    // In the late row, the 700 ms reply to read 0 must not be taken by read 1, which expects reply
    // 1's value, nor by read 2.
    const std::vector<Case> cases{
        {"whole replies", Fast, [](int n) { return Whole(Prompt, n); }, {{Failure::None, 0}, {Failure::None, 1}}},
        {"a byte at a time", Fast, [](int n) { return Bytewise(Prompt, 1ms, n); },
         {{Failure::None, 0}, {Failure::None, 1}}},
        // The first byte alone takes 9 ms to cross a 1200 baud line.
        {"1200 baud, 35 ms between packets", Slow, [](int n) { return Bytewise(Prompt + 10ms, 35ms, n); },
         {{Failure::None, 0}, {Failure::None, 1}}},
        {"150 ms of latency", Fast, [](int n) { return Whole(150ms, n); }, {{Failure::None, 0}, {Failure::None, 1}}},
        {"the first reply late past its time",
         Fast,
         [](int n) { return Whole(n == 0 ? 700ms : Prompt, n); },
         {{Failure::NoReply}, {Failure::None, 1}, {Failure::None, 2}}},
        {"a second frame within the packing allowance",
         Fast,
         [](int n) {
             auto pieces = Whole(Prompt, n);
             // An extra frame arrives 60 ms after the good reply. The first read must fail as
             // SecondFrame rather than return either value.
             if (n == 0)
                 pieces.push_back({Prompt + 60ms, ReplyWith(9999)});
             return pieces;
         },
         {{Failure::SecondFrame}, {Failure::None, 1}}},
        {"a pause within a frame longer than the packing allowance",
         Fast,
         [](int n) {
             // Only the first reply breaks: 3 bytes arrive, then the other 4 come 300 ms later,
             // past the packing allowance. The first 3 are judged alone and fail their CRC.
             if (n != 0)
                 return Whole(Prompt, n);
             const Module1::Bytes reply = ReplyWith(ValueOfReply(n));
             return std::vector<Piece>{{Prompt, {reply.begin(), reply.begin() + 3}},
                                       {Prompt + 300ms, {reply.begin() + 3, reply.end()}}};
         },
         {{Failure::BadCrc}, {Failure::None, 1}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        int requests = 0;
        // The fake calls the server once per request sent, and requests counts the calls, so the n
        // passed is the request's index from 0.
        auto line = std::make_unique<FakeRawLine>(
            [&requests, &row](const Module1::Bytes&, const Line&) { return row.server(requests++); });
        RawLineMaster master(std::move(line), {DefaultTcpTimeoutMargin, false, true});
        // An empty string means the open succeeded.
        ASSERT_EQ(master.Open("rtuovertcp://127.0.0.1:1", row.line), "");
        for (std::size_t i = 0; i < row.reads.size(); ++i) {
            std::vector<std::uint16_t> values;
            const Outcome outcome = master.Read(Station, ReadHolding, Register, 1, values);
            EXPECT_EQ(outcome.failure, row.reads[i].failure) << "read " << i;
            if (row.reads[i].failure == Failure::None) {
                EXPECT_EQ(values.at(0), ValueOfReply(row.reads[i].reply)) << "read " << i;
            }
        }
    }
}

TEST(RawLineMaster, AwaitsTheRequestAndTheReplyOnTheWirePlusTwoFrameGapsAndTheMargin)
{
    RawLineMaster master(std::make_unique<FakeRawLine>(), {500ms, false, true});
    ASSERT_EQ(master.Open("rtuovertcp://127.0.0.1:1", Fast), "");
    // 8 bytes out, 7 back at 9600 8N1 (1.0417 ms each), 3.5 characters of gap twice.
    const Module1::Bytes read{Station, ReadHolding, 0, 0x20, 0, 1};
    // The request is given without its CRC. Its 6 bytes plus 2 of CRC, and 7 back, make 15
    // characters (15.63 ms), two gaps add 7.29 ms, and the margin adds 500 ms: about 522.9 ms.
    const std::chrono::duration<double, std::milli> awaited = master.ReplyTime(read);
    EXPECT_NEAR(awaited.count(), 15 * 1.04167 + 7 * 1.04167 + 500, 0.05);
    // It must exceed 100 ms, well past the 1 ms and 35 ms splits above that still have to join
    // into one frame.
    EXPECT_GT(master.PackingAllowance(), 100ms);
}
