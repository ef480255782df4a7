/*
 * Tests the bus layer from raw bytes up. ClassifyProbe sorts whatever came back after one probe
 * request into a ProbeShape, and also reports whether the request's own echo came first and how
 * many frames belonged to someone else. Findings turns a DoctorReport's tallies into finding ids
 * and texts. FrameCutter splits a timed byte stream into frames at silences. BusPairing matches
 * each request heard on the line with the frame after it and turns every pair into an event. All
 * fixture frames get their CRC appended, so a check fails only where a test changes a byte
 * afterwards.
 */
#include "ctl/bus/BusPairing.h"
#include "ctl/bus/Doctor.h"
#include "ctl/bus/FrameCutter.h"
#include "ctl/bus/ProbeReplies.h"

#include <gtest/gtest.h>

namespace {

using namespace Vk35Ctl;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Appends the CRC with Module1::AppendCrc, so a fixture passes the CRC check unless a test alters
// it later.
Module1::Bytes Framed(Module1::Bytes bytes)
{
    return Module1::AppendCrc(std::move(bytes));
}

// Takes the first part by value and appends to that copy, so the caller's bytes stay as they were;
// it stands for frames heard back to back with no silence between them.
Module1::Bytes Joined(Module1::Bytes first, const Module1::Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Every ClassifyProbe case in this file is judged against this request: station byte 1, function
// 0x03.
const Module1::Bytes ReadStation = Framed({1, 0x03, 0x00, 0x1E, 0x00, 0x01});
// A reply from station 1 to function 0x03 with a byte count of 2 and one register value, 7 bytes
// with its CRC.
const Module1::Bytes StationReply = Framed({1, 0x03, 0x02, 0x00, 0x01});
// Another master's read of the module's temperature.
const Module1::Bytes OtherMastersRead = Framed({1, 0x03, 0x00, 0x20, 0x00, 0x01});

// Two transmitters on one pair, the second starting halfway through the first: a 0 bit wins.
Module1::Bytes Overlapped(const Module1::Bytes& first, const Module1::Bytes& second)
{
    // For two 7-byte replies the offset is 3, so the line is 3 + 7 = 10 bytes long. Bytes 3 to 6
    // carry both frames ANDed together, which leaves neither CRC whole.
    const std::size_t offset = first.size() / 2;
    // Positions that no frame covers stay 0xFF. ANDing each frame into the line lets a 0 bit win
    // wherever the two frames meet.
    Module1::Bytes line(offset + second.size(), 0xFF);
    for (std::size_t i = 0; i < first.size(); ++i)
        line[i] &= first[i];
    for (std::size_t i = 0; i < second.size(); ++i)
        line[offset + i] &= second[i];
    return line;
}

// A table-driven test: each row gives what was heard after ReadStation, then the expected shape,
// echo flag and foreign-frame count.
TEST(ClassifyProbe, TellsEachShapeOfWhatCameBack)
{
    Module1::Bytes wrongCrc = StationReply;
    // Flipping a bit in the last CRC byte keeps the length and the station, so only the CRC check
    // fails. That is why the shape is WrongCrc and not Garbled.
    wrongCrc.back() ^= 0x40;
    // Three bytes after a whole reply are too short to be a frame, so the capture is Garbled
    // rather than Double.
    const Module1::Bytes withTail = Joined(StationReply, {0x01, 0x03, 0x02});
    Module1::Bytes garbledSecond = StationReply;
    // Byte 4 is the value's low byte. It changes while the old CRC stays, so the second frame
    // fails its check and the pair counts as Garbled, not as two replies.
    garbledSecond[4] ^= 0x08;
    // The CRC is right but the station is 2, so this is neither a reply nor garbage. It is Foreign
    // and counts as one foreign frame.
    const Module1::Bytes otherStation = Framed({2, 0x03, 0x02, 0x00, 0x01});
    // Same station and function with another value: a second whole reply, which makes the shape
    // Double.
    const Module1::Bytes otherModule = Framed({1, 0x03, 0x02, 0x00, 0x07});
    // A line that never falls silent: frames heard from the middle of one on.
    const Module1::Bytes midStream =
        Joined(Joined({0x02, 0x00, 0x19, 0x44}, OtherMastersRead), Joined({0x01, 0x03}, OtherMastersRead));
    // foreignFrames defaults to 0, so only the rows that hear foreign frames need to give it.
    const struct {
        const char* what;
        Module1::Bytes heard;
        ProbeShape shape;
        bool echoed;
        int foreignFrames = 0;
    } cases[] = {
        {"nothing", {}, ProbeShape::Silence, false},
        {"the echo alone", ReadStation, ProbeShape::EchoOnly, true},
        {"the reply", StationReply, ProbeShape::Reply, false},
        {"echo, then the reply", Joined(ReadStation, StationReply), ProbeShape::Reply, true},
        {"a refusal", Framed({1, 0x83, 0x02}), ProbeShape::Exception, false},
        {"a flipped bit", wrongCrc, ProbeShape::WrongCrc, false},
        {"two whole replies", Joined(StationReply, StationReply), ProbeShape::Double, false},
        {"a reply and another module's", Joined(StationReply, otherModule), ProbeShape::Double, false},
        {"two replies one over the other", Overlapped(StationReply, otherModule), ProbeShape::Overlap, false},
        {"a reply with a tail", withTail, ProbeShape::Garbled, false},
        {"a reply with a garbled second frame", Joined(StationReply, garbledSecond), ProbeShape::Garbled, false},
        {"another station's reply", otherStation, ProbeShape::Foreign, false, 1},
        {"another master's read", OtherMastersRead, ProbeShape::Foreign, false, 1},
        {"the reply and another master's read", Joined(StationReply, OtherMastersRead), ProbeShape::Reply, false, 1},
        {"a line that never falls silent", midStream, ProbeShape::Foreign, false, 2},
        {"too short", {0x01, 0x03}, ProbeShape::Garbled, false},
    };
    // Each row's `what` is streamed into the failure message, so a failing row is named.
    for (const auto& c : cases) {
        const ProbeReply probe = ClassifyProbe(ReadStation, c.heard);
        EXPECT_EQ(probe.shape, c.shape) << c.what;
        EXPECT_EQ(probe.echoed, c.echoed) << c.what;
        EXPECT_EQ(probe.foreignFrames, c.foreignFrames) << c.what;
    }
}

// A probe of station 0 takes an answer from any station as the module's, whether a reply or a
// refusal.
TEST(ClassifyProbe, AModuleAskedAtStationZeroAnswersUnderWhicheverAddressItHas)
{
    // The same read as ReadStation with the station byte set to 0; the CRC is recomputed by
    // Framed.
    const Module1::Bytes anyStation = Framed({0, 0x03, 0x00, 0x1E, 0x00, 0x01});
    // A reply under station 5 to a station-0 probe counts as Reply, not Foreign.
    EXPECT_EQ(ClassifyProbe(anyStation, Framed({5, 0x03, 0x02, 0x00, 0x05})).shape, ProbeShape::Reply);
    EXPECT_EQ(ClassifyProbe(anyStation, Framed({0, 0x03, 0x02, 0x00, 0x05})).shape, ProbeShape::Reply);
    // Function 0x83 is 0x03 with the high bit set, the Modbus exception form, so this is a refusal
    // rather than a foreign frame.
    EXPECT_EQ(ClassifyProbe(anyStation, Framed({5, 0x83, 0x02})).shape, ProbeShape::Exception);
}

// Keeps the ids in the order Findings returns them, so comparing vectors checks the order as well
// as the set.
std::vector<std::string> FindingIds(const DoctorReport& report)
{
    std::vector<std::string> ids;
    for (const Finding& finding : Findings(report, DoctorPlan{}))
        ids.push_back(finding.id);
    return ids;
}

// A clash needs a second reply with a right CRC, or two replies one over the other, more than
// once: a late reply or a burst of noise makes one.
TEST(DoctorFindings, ASecondModuleIsNamedOnlyOnEvidenceSeenMoreThanOnce)
{
    // Each row sets doubles, overlaps and garbled out of 10 probes, and the replies take the rest;
    // one double, for example, leaves replies at 9.
    const struct {
        const char* what;
        int doubles;
        int overlaps;
        int garbled;
        std::vector<std::string> ids;
    } cases[] = {
        {"one second reply", 1, 0, 0, {"noise"}},
        {"two second replies", 2, 0, 0, {"clash"}},
        {"two overlaps", 0, 2, 0, {"clash"}},
        {"a second reply and an overlap", 1, 1, 0, {"clash"}},
        {"garbled replies only", 0, 0, 5, {"noise"}},
    };
    for (const auto& c : cases) {
        DoctorReport report;
        // Every HealthTally field not named here is zero, so only the row's evidence can produce a
        // finding.
        report.health = {.probes = 10, .replies = 10 - c.doubles - c.overlaps - c.garbled, .garbled = c.garbled,
                         .doubles = c.doubles, .overlaps = c.overlaps};
        EXPECT_EQ(FindingIds(report), c.ids) << c.what;
    }
}

// Frames doctor did not send must be named as another master or a busy line, never as a second
// module at the station.
TEST(DoctorFindings, TrafficDoctorDidNotCauseIsItsOwnFindingAndNoClash)
{
    // 12 frames over 2000 ms of listening is where the expected text's "6.0 a second" comes from.
    const Traffic polled{.frames = 12, .requests = 6, .listenedMs = 2000, .quietMs = 100, .quiet = true};
    // quiet false with quietMs 100 gives the expected "no silence of 100.0 ms".
    const Traffic flooded{.frames = 180, .requests = 90, .listenedMs = 2000, .quietMs = 100, .quiet = false};
    const struct {
        const char* what;
        Traffic traffic;
        bool held;
        HealthTally health;
        std::vector<std::string> ids;
        std::string says;
    } cases[] = {
        {"another master, nothing sent", polled, true, {}, {"master"}, "12 frames in 2.0 s (6.0 a second)"},
        {"never quiet, nothing sent", flooded, true, {}, {"busy"}, "no silence of 100.0 ms"},
        {"never quiet, forced, nothing answers", flooded, false, {.probes = 3, .silences = 3, .leadingSilences = 3, .foreign = 40},
         {"busy", "silent"}, "other settings were not tried"},
        {"another master among the reads", {}, false,
         {.probes = 10, .replies = 6, .garbled = 2, .doubles = 2, .foreign = 3, .seriesMs = 1500}, {"master"},
         "3 frames in 1.5 s (2.0 a second) that doctor did not send came among its reads"},
    };
    for (const auto& c : cases) {
        DoctorReport report;
        report.traffic = c.traffic;
        // held set means doctor sent nothing because of the traffic it heard.
        report.held = c.held;
        report.health = c.health;
        EXPECT_EQ(FindingIds(report), c.ids) << c.what;
        // Joins all the finding texts, so the expected phrase may come from any finding, not only
        // the first.
        std::string text;
        for (const Finding& finding : Findings(report, DoctorPlan{}))
            text += finding.finding + "\n";
        EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
        // When doctor held back it made no reads, so its report must never read as nothing
        // answering.
        EXPECT_FALSE(NothingAnswers(report) && c.held) << c.what;
    }
}

// Three replies that are all much slower than their wire time should give only the slow finding,
// and its hint names the margin to pass.
TEST(DoctorFindings, TheSlowHintNamesTheMarginToGive)
{
    DoctorReport report;
    // Every probe was answered, so slowness is the only evidence left for a finding.
    report.health = {.probes = 3, .replies = 3, .responseMs = {120, 130, 150}, .wireMs = 20};
    const auto findings = Findings(report, DoctorPlan{});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].id, "slow");
    EXPECT_NE(findings[0].hint.find("--timeout-margin 200"), std::string::npos) << findings[0].hint;
}

// Uses a 2 ms silence. Pieces 1 ms apart join into one frame, the 3 ms gap before the reply starts
// a new one, and the two floods 1 ms apart form a third frame of 2000 bytes that Settle at 14 ms
// closes.
TEST(FrameCutter, CutsAtTheSilenceAndKeepsMemoryBounded)
{
    FrameCutter cutter(2ms);
    const auto start = Clock::now();
    // The same wall time goes with every piece; only the steady-clock times decide where frames
    // are cut.
    const auto wall = std::chrono::system_clock::now();
    cutter.Feed(ReadStation.data(), 3, start, wall);
    cutter.Feed(ReadStation.data() + 3, ReadStation.size() - 3, start + 1ms, wall);
    cutter.Feed(StationReply.data(), StationReply.size(), start + 4ms, wall);
    const std::vector<std::uint8_t> flood(1000, 0x55);
    cutter.Feed(flood.data(), flood.size(), start + 10ms, wall);
    cutter.Feed(flood.data(), flood.size(), start + 11ms, wall);
    // Settle is needed to close the last frame: without more bytes arriving, nothing else would
    // tell the cutter the silence has passed.
    cutter.Settle(start + 14ms);

    const auto frames = cutter.Take();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, ReadStation);
    EXPECT_EQ(frames[1].bytes, StationReply);
    // The 2000-byte frame keeps only Capacity bytes, but length still counts everything heard, and
    // Cut() reports that the two differ.
    EXPECT_TRUE(frames[2].Cut());
    EXPECT_EQ(frames[2].length, 2000u);
    EXPECT_EQ(frames[2].bytes.size(), FrameCutter::Capacity);
}

// Bytes heard as one frame are split where a CRC closes. Noise with no such point comes back
// whole, and two trailing bytes too short for a frame leave the input as one piece.
TEST(FrameCutter, SplitsFramesHeardBackToBackWhereTheirCrcsClose)
{
    EXPECT_EQ(SplitGluedFrames(Joined(ReadStation, StationReply)),
              (std::vector<Module1::Bytes>{ReadStation, StationReply}));
    const Module1::Bytes noise{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11};
    EXPECT_EQ(SplitGluedFrames(noise), std::vector<Module1::Bytes>{noise});
    EXPECT_EQ(SplitGluedFrames(Joined(ReadStation, {0x01, 0x02})).size(), 1u);
}

// Feeds frames 10 ms apart into a BusPairing with a 1 s reply window, then flushes it and takes
// its events.
class Pairing : public ::testing::Test {
protected:
    std::vector<BusEvent> Hear(const std::vector<Module1::Bytes>& frames)
    {
        for (const Module1::Bytes& bytes : frames) {
            // 10 ms steps keep every frame well inside the 1 s window, so any timeout in these
            // tests comes from the order of frames, not from time.
            now += 10ms;
            pairing.Hear({bytes, bytes.size(), {}}, now);
        }
        // Finish is needed so that a request still waiting at the end of the capture produces its
        // event.
        pairing.Finish();
        return pairing.Take();
    }

    BusPairing pairing{1s};
    Clock::time_point now = Clock::now();
};

// A second request arriving before any reply closes the first as a Timeout, and the reply then
// pairs with the second: 3 frames give 2 events.
TEST_F(Pairing, ARequestAnsweredByTheNextRequestTimesOut)
{
    const auto events = Hear({ReadStation, ReadStation, StationReply});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].heard, Heard::Timeout);
    EXPECT_EQ(events[1].heard, Heard::Answered);
    EXPECT_EQ(events[1].meaning, "读 站地址设置 → 1");
}

TEST_F(Pairing, AWriteEchoHeardWithoutItsRequestDoesNotPutLaterExchangesOutOfStep)
{
    // Function 06 writes are echoed byte for byte, so a request and its echo look the same on the
    // line.
    const Module1::Bytes writeUpper = Framed({1, 0x06, 0x00, 0x3C, 0x03, 0xE8});
    const Module1::Bytes writeLower = Framed({1, 0x06, 0x00, 0x50, 0x00, 0x00});
    // The listener came in after the first write went out: its echo is the first frame heard,
    // a reply, not a request that timed out.
    const auto events = Hear({writeUpper, writeLower, writeLower, ReadStation, StationReply});
    // 5 frames give 3 events: the lone first echo is Unpaired, then two request and reply pairs.
    // No pairing shifts by one.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].heard, Heard::Unpaired);
    EXPECT_EQ(events[1].meaning, "写 下限 CH1 = 0 → 确认");
    EXPECT_EQ(events[2].meaning, "读 站地址设置 → 1");
}

// Each row ends with the pair under test and checks only the last event.
TEST_F(Pairing, RepliesThatDoNotFitTheirRequestAreMismatchesAndOtherFunctionsArePlainModbus)
{
    const Module1::Bytes writeUpper = Framed({1, 0x06, 0x00, 0x3C, 0x03, 0xE8});
    // Differs from writeUpper only in its last data byte, so the echo does not fit the write and
    // gives Mismatch.
    const Module1::Bytes otherValue = Framed({1, 0x06, 0x00, 0x3C, 0x03, 0xE9});
    // A function 04 read; answering it with a function 03 reply must be a Mismatch.
    const Module1::Bytes readInput = Framed({1, 0x04, 0x00, 0x00, 0x00, 0x01});
    // A function 0x10 write of 2 registers with a byte count of 4; its reply below repeats only
    // the address and the count.
    const Module1::Bytes writeSeveral = Framed({1, 0x10, 0x01, 0x00, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02});
    const Module1::Bytes severalWritten = Framed({1, 0x10, 0x01, 0x00, 0x00, 0x02});
    const struct {
        const char* what;
        std::vector<Module1::Bytes> frames;
        Heard heard;
        std::string meaning;
    } cases[] = {
        {"a write echoed with another value", {ReadStation, StationReply, writeUpper, otherValue}, Heard::Mismatch,
         "写 上限 CH1 = 100 → 回复不符: " + Module1::BytesToHexText(otherValue)},
        {"function 04 answered by function 03", {ReadStation, StationReply, readInput, StationReply}, Heard::Mismatch,
         "读 CH1 实时AD值（16Bit)协议2 → 回复不符: " + Module1::BytesToHexText(StationReply)},
        {"a write of several registers", {ReadStation, StationReply, writeSeveral, severalWritten}, Heard::Answered,
         "功能10 寄存器 0x0100 数量 2 值 0x0001 0x0002 → 确认"},
        {"a write of several registers refused", {ReadStation, StationReply, writeSeveral, Framed({1, 0x90, 0x01})},
         Heard::Refused, "功能10 寄存器 0x0100 数量 2 值 0x0001 0x0002 → 异常 01 (非法功能)"},
        {"a write's echo as the capture's only frame", {writeUpper}, Heard::Unpaired,
         "未配对的帧: " + Module1::BytesToHexText(writeUpper)},
    };
    for (const auto& c : cases) {
        // A fresh pairing per row keeps events from one row out of the next, while the shared
        // clock keeps moving forward.
        BusPairing fresh{1s};
        for (const Module1::Bytes& bytes : c.frames)
            fresh.Hear({bytes, bytes.size(), {}}, now += 10ms);
        fresh.Finish();
        const auto events = fresh.Take();
        ASSERT_FALSE(events.empty()) << c.what;
        // One event for each pair of frames plus one for a frame left over: 4 frames give 2
        // events, 1 frame gives 1.
        EXPECT_EQ(events.size(), c.frames.size() / 2 + c.frames.size() % 2) << c.what;
        EXPECT_EQ(events.back().heard, c.heard) << c.what;
        EXPECT_EQ(events.back().meaning, c.meaning) << c.what;
    }
}

TEST_F(Pairing, AReplyWhoseStationBitTheLineFlippedIsStillTheReplyWithAWrongCrc)
{
    Module1::Bytes flipped = StationReply;
    // Station 1 becomes 0x11. The CRC no longer fits, yet the frame still pairs with the pending
    // read as its reply, with a wrong CRC.
    flipped[0] ^= 0x10;
    const auto events = Hear({ReadStation, flipped, ReadStation, StationReply});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].heard, Heard::WrongCrc);
    EXPECT_EQ(events[0].meaning, "读 站地址设置 → CRC 错误");
    EXPECT_EQ(events[1].heard, Heard::Answered);
}

// The window's edge: at 999 ms the request is still waiting, and at exactly 1 s Settle closes it
// as a Timeout.
TEST_F(Pairing, ARequestWaitsNoLongerThanTheReplyWindow)
{
    pairing.Hear({ReadStation, ReadStation.size(), {}}, now);
    pairing.Settle(now + 999ms);
    EXPECT_TRUE(pairing.Take().empty());
    pairing.Settle(now + 1s);
    const auto events = pairing.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].heard, Heard::Timeout);
}

}  // namespace
