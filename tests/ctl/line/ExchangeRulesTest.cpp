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
constexpr std::uint8_t WriteSingle = 0x06;
constexpr std::uint16_t FirstRegister = 0x0020;
const Line At9600{9600, 1, 'N'};
// From the end of a request to the module's answer: the frame gap it must hear, and a little.
constexpr auto Turnaround = 5ms;

// Every register holds its own address plus 100, so a value that answers another request shows.
std::uint16_t ValueOf(std::uint16_t reg)
{
    return static_cast<std::uint16_t>(reg + 100);
}

std::uint16_t RegisterOf(const Module1::Bytes& request)
{
    return static_cast<std::uint16_t>((request[2] << 8) | request[3]);
}

// What a module answers to a request on the line, with its CRC.
Module1::Bytes AnswerTo(const Module1::Bytes& request)
{
    if (request[1] == WriteSingle)
        return request;
    const std::uint16_t value = ValueOf(RegisterOf(request));
    return Module1::AppendCrc(
        {request[0], ReadHolding, 2, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

Clock::duration OnTheWire(std::size_t bytes)
{
    return std::chrono::duration_cast<Clock::duration>(
        RtuLine::WireTime(FramingOf(At9600), static_cast<double>(bytes)));
}

// What answers a request: the module's reply and whatever else the line carries with it.
using LineScript = std::function<std::vector<Piece>(const Module1::Bytes& request, int n)>;

std::vector<Piece> Module(const Module1::Bytes& request, int)
{
    return {{Turnaround, AnswerTo(request)}};
}

// An RS-485 adapter that hands each request back as it leaves, before the module's answer.
std::vector<Piece> Echoing(const Module1::Bytes& request, int n)
{
    std::vector<Piece> pieces{{0ms, request}};
    for (Piece& piece : Module(request, n))
        pieces.push_back(piece);
    return pieces;
}

struct Step {
    std::uint8_t function;
    std::uint16_t reg;
    Failure failure = Failure::None;  // a read that succeeds must bring its register's own value
};

struct Case {
    std::string name;
    LineScript script;
    std::vector<Step> steps;
    int echoes = 0;  // taken off by the end
};

RawLineMaster OpenOn(std::unique_ptr<FakeRawLine> line)
{
    RawLineMaster master(std::move(line), SerialPortOptions(DefaultTimeoutMargin));
    EXPECT_EQ(master.Open("/dev/fake", At9600), "");
    return master;
}

Outcome Make(RawLineMaster& master, const Step& step)
{
    std::vector<std::uint16_t> values;
    if (step.function == WriteSingle)
        return master.Write(Station, step.reg, 7);
    const Outcome outcome = master.Read(Station, ReadHolding, step.reg, 1, values);
    if (outcome.Ok()) {
        EXPECT_EQ(values.at(0), ValueOf(step.reg)) << "register " << step.reg;
    }
    return outcome;
}

}  // namespace

// Each timing rule of the exchange, with the line's clock scripted: what a serial line may
// carry around a reply and what the master must make of it.
TEST(ExchangeRules, EachRuleOfTheLineAsARow)
{
    const Step readA{ReadHolding, 0x20};
    const Step readB{ReadHolding, 0x21};
    const std::vector<Case> cases{
        {"an answer on time", Module, {readA, readB}},
        {"a frame that starts sooner than a character after the request's end: stale",
         [](const Module1::Bytes& request, int n) {
             return n == 0 ? std::vector<Piece>{{500us, AnswerTo(request)}} : Module(request, n);
         },
         {{ReadHolding, 0x20, Failure::Stale}, readB}},
        {"a second frame while the module's answer could still start: void",
         [](const Module1::Bytes& request, int n) {
             auto pieces = Module(request, n);
             if (n == 0)
                 pieces.push_back({Turnaround + OnTheWire(7) + 3ms, AnswerTo(request)});
             return pieces;
         },
         {{ReadHolding, 0x20, Failure::SecondFrame}, readB}},
        {"an answer past the reply window: no reply, and it never answers the next request",
         [](const Module1::Bytes& request, int n) {
             return std::vector<Piece>{{n == 0 ? 150ms : Turnaround, AnswerTo(request)}};
         },
         {{ReadHolding, 0x20, Failure::NoReply}, readA, readB}},
        {"an adapter's echo before each answer is taken off", Echoing, {readA, readB, readA}, 3},
        {"an echoed write whose answer follows, on a line known to echo", Echoing,
         {readA, {WriteSingle, 0x20}, readB}, 3},
        {"an echoed write the module never heard, on a line known to echo: it does not count",
         [](const Module1::Bytes& request, int n) {
             return request[1] == WriteSingle ? std::vector<Piece>{{0ms, request}} : Echoing(request, n);
         },
         {readA, {WriteSingle, 0x20, Failure::EchoOnly}, readB}, 3},
        {"a lone copy of a write before anything showed whether the line echoes: not proven",
         [](const Module1::Bytes& request, int) { return std::vector<Piece>{{0ms, request}}; },
         {{WriteSingle, 0x20, Failure::EchoOnly}}},
        {"a write's answer on a line a read showed does not echo", Module, {readA, {WriteSingle, 0x20}}},
        {"a write answered twice on a line that does not echo: void",
         [](const Module1::Bytes& request, int n) {
             auto pieces = Module(request, n);
             if (request[1] == WriteSingle)
                 pieces.push_back({Turnaround + OnTheWire(8) + 1ms, request});
             return pieces;
         },
         {readA, {WriteSingle, 0x20, Failure::SecondFrame}, readB}},
        {"a read's answer that starts as a copy of its request and then differs is no echo",
         [](const Module1::Bytes& request, int n) {
             Module1::Bytes bytes(request.begin(), request.begin() + 2);
             const Module1::Bytes answer = AnswerTo(request);
             bytes.insert(bytes.end(), answer.begin() + 2, answer.end());
             return n == 0 ? std::vector<Piece>{{Turnaround, bytes}} : Module(request, n);
         },
         {readA, readB}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        int n = 0;
        RawLineMaster master = OpenOn(std::make_unique<FakeRawLine>(
            [&](const Module1::Bytes& request, const Line&) { return row.script(request, n++); }));
        for (std::size_t i = 0; i < row.steps.size(); ++i)
            EXPECT_EQ(Make(master, row.steps[i]).failure, row.steps[i].failure) << "step " << i;
        EXPECT_EQ(master.EchoesTakenOff(), row.echoes);
    }
}

// A copy of an earlier reply, of the same function and size as every reply here, put on the
// line at any delay after a request starts, or after each reply: a read brings its own
// register's value or fails, never another's.
TEST(ExchangeRules, ALateCopyAtAnyDelayIsNeverTakenForTheReply)
{
    const auto request = OnTheWire(8);
    const auto reply = OnTheWire(7);
    constexpr int Reads = 8;
    int taken = 0;
    int made = 0;
    for (auto delay = 0ms; delay <= 200ms; delay += 1ms) {
        for (const bool afterEachReply : {false, true}) {
            SCOPED_TRACE(std::to_string(delay.count()) + (afterEachReply ? " ms after each reply" : " ms after a request"));
            Module1::Bytes earlier = AnswerTo(Module1::AppendCrc({Station, ReadHolding, 0, 0x50, 0, 1}));
            RawLineMaster master = OpenOn(std::make_unique<FakeRawLine>([&](const Module1::Bytes& sent, const Line&) {
                std::vector<Piece> pieces = Module(sent, 0);
                if (afterEachReply)
                    pieces.push_back({Turnaround + reply + delay, AnswerTo(sent)});
                else
                    pieces.push_back({delay - request, earlier});
                earlier = AnswerTo(sent);
                return pieces;
            }));
            for (int i = 0; i < Reads; ++i) {
                const Outcome outcome = Make(master, {ReadHolding, static_cast<std::uint16_t>(FirstRegister + i)});
                taken += outcome.Ok() ? 1 : 0;
                ++made;
            }
        }
    }
    // A copy on every exchange voids many of them, and must: but a master that refused every
    // reply would pass the rule above. Most delays leave the true reply room to be taken.
    EXPECT_GT(taken, made / 3);
}

// A line that never falls silent: each exchange ends in bounded time with a failure.
TEST(ExchangeRules, ALineThatNeverFallsSilentFailsInBoundedTime)
{
    auto line = std::make_unique<FakeRawLine>(
        [](const Module1::Bytes& request, const Line&) { return Module(request, 0); });
    std::vector<Piece> flood;
    for (auto at = 0ms; at < 60s; at += 1ms)
        flood.push_back({at, {0x55}});
    line->Carry(flood);
    FakeRawLine& fake = *line;
    RawLineMaster master = OpenOn(std::move(line));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Make(master, {ReadHolding, FirstRegister}).Ok());
    EXPECT_LT(fake.Elapsed(), 10s);
}

// A transparent device server passes the adapter's echo on with the reply, in packets of its
// own: the echo is taken off there too, and a write the module never heard does not count.
TEST(ExchangeRules, AnEchoThroughATransparentServerIsTakenOffAsOnASerialLine)
{
    bool moduleHears = true;
    auto line = std::make_unique<FakeRawLine>([&moduleHears](const Module1::Bytes& request, const Line&) {
        // The server packs the echo and the reply into one piece when they come close together.
        Module1::Bytes packed = request;
        if (moduleHears || request[1] != WriteSingle) {
            const Module1::Bytes answer = AnswerTo(request);
            packed.insert(packed.end(), answer.begin(), answer.end());
        }
        return std::vector<Piece>{{20ms, packed}};
    });
    RawLineMaster master(std::move(line), DeviceServerOptions(DefaultTcpTimeoutMargin));
    ASSERT_EQ(master.Open("rtuovertcp://127.0.0.1:1", At9600), "");
    EXPECT_TRUE(Make(master, {ReadHolding, 0x20}).Ok());
    EXPECT_TRUE(Make(master, {WriteSingle, 0x20}).Ok());
    moduleHears = false;
    EXPECT_EQ(Make(master, {WriteSingle, 0x21}).failure, Failure::EchoOnly);
    EXPECT_TRUE(Make(master, {ReadHolding, 0x21}).Ok());
    EXPECT_EQ(master.EchoesTakenOff(), 4);
}
