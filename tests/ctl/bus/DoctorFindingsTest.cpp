/*
 * Checks Findings against hand-built DoctorReports: which finding ids appear and in what order,
 * what their text says, whether a finding is information only, and how NothingAnswers and
 * NothingToMend judge the result. Reports are built from Traffic, which holds what was heard
 * before the reads, and HealthTally, which holds what the reads themselves met, using the shared
 * BusFrames fixtures for frames.
 */
#include "ctl/bus/DoctorFindings.h"
#include "tests/ctl/bus/BusFrames.h"

#include <gtest/gtest.h>

namespace {

using namespace Vk35Ctl;

// Keeps the ids in the order Findings returns them, so the comparison also checks which cause
// comes first.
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
    // Out of 10 probes, the replies are whatever the row's doubles, overlaps and garbled leave.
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
        report.health = {.probes = 10, .replies = 10 - c.doubles - c.overlaps - c.garbled, .garbled = c.garbled,
                         .doubles = c.doubles, .overlaps = c.overlaps};
        EXPECT_EQ(FindingIds(report), c.ids) << c.what;
    }
}

TEST(DoctorFindings, TrafficDoctorDidNotCauseIsItsOwnFindingAndNoClash)
{
    // 6 requests in 2000 ms give the "3.0 a second" of the expected text, and 12 frames give its
    // "12 frames in all".
    const Traffic polled{.frames = 12, .requests = 6, .listenedMs = 2000, .quietMs = 100, .quiet = true};
    // Never quiet at 100 ms, which is what the "busy" finding reports.
    const Traffic flooded{.frames = 180, .requests = 90, .listenedMs = 2000, .quietMs = 100, .quiet = false};
    const struct {
        const char* what;
        Traffic traffic;
        bool held;
        HealthTally health;
        std::vector<std::string> ids;
        std::string says;
    } cases[] = {
        {"another master, nothing sent", polled, true, {}, {"master"},
         "6 requests that doctor did not send in 2.0 s (3.0 a second), 12 frames in all"},
        {"never quiet, nothing sent", flooded, true, {}, {"busy"}, "no silence of 100.0 ms"},
        {"never quiet, forced, nothing answers", flooded, false, {.probes = 3, .silences = 3, .leadingSilences = 3, .foreign = 40},
         {"busy", "silent"}, "other settings were not tried"},
        {"another master among the reads", {}, false,
         {.probes = 10, .replies = 6, .garbled = 2, .doubles = 2, .foreign = 3, .foreignRequests = 2, .seriesMs = 1500},
         {"master"},
         "3 frames in 1.5 s (2.0 a second) that doctor did not send came among its reads"},
    };
    for (const auto& c : cases) {
        DoctorReport report;
        report.traffic = c.traffic;
        // held set means no reads were made.
        report.held = c.held;
        report.health = c.health;
        EXPECT_EQ(FindingIds(report), c.ids) << c.what;
        std::string text;
        for (const Finding& finding : Findings(report, DoctorPlan{}))
            text += finding.finding + "\n";
        EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
        // A report in which doctor held back and sent nothing must never read as nothing
        // answering.
        EXPECT_FALSE(NothingAnswers(report) && c.held) << c.what;
    }
}

// Frames doctor did not send, too few for another master: named by their number and kind,
// information only.
TEST(DoctorFindings, StrayFramesAreNamedAsTheyCame)
{
    // Each HeardFrame stands as Traffic.first, the first stray frame, whose kind the finding
    // names: a reply, a request, or a single 0xFF byte that makes no Modbus frame.
    const HeardFrame reply{.bytes = BusFrames::StationReply, .length = BusFrames::StationReply.size()};
    const HeardFrame request{.bytes = BusFrames::OtherMastersRead, .length = BusFrames::OtherMastersRead.size()};
    const HeardFrame noise{.bytes = {0xFF}, .length = 1};
    const struct {
        const char* what;
        Traffic traffic;
        int foreign;
        std::string says;
    } cases[] = {
        {"one late reply", {.frames = 1, .answers = 1, .first = reply, .listenedMs = 2000}, 0,
         "one stray frame came while doctor listened, a reply from station 1, and nothing more in 2.0 s"},
        {"one byte of noise", {.frames = 1, .first = noise, .listenedMs = 2000}, 0,
         "one stray frame came while doctor listened, 1 byte that makes no Modbus frame"},
        {"one exchange", {.frames = 2, .requests = 1, .answers = 1, .first = request, .listenedMs = 2000}, 0,
         "2 stray frames came while doctor listened, the first a request to station 1"},
        {"one among the reads", {}, 1, "one stray frame that doctor did not send came among its reads"},
    };
    // 10 replies to 10 probes keep the health tally clean, so the stray frames must give exactly
    // one finding, information only, that leaves nothing to mend.
    for (const auto& c : cases) {
        DoctorReport report;
        report.traffic = c.traffic;
        // foreign counts frames doctor did not send that arrived among its own reads, as against
        // frames heard while it listened before them.
        report.health = {.probes = 10, .replies = 10, .foreign = c.foreign};
        const auto findings = Findings(report, DoctorPlan{});
        ASSERT_EQ(findings.size(), 1u) << c.what;
        EXPECT_EQ(findings[0].id, "stray") << c.what;
        EXPECT_TRUE(findings[0].information) << c.what;
        EXPECT_NE(findings[0].finding.find(c.says), std::string::npos) << c.what << ": " << findings[0].finding;
        EXPECT_TRUE(NothingToMend(findings)) << c.what;
    }
}

// What a slow computer could have made (bytes in pieces, its own waits woken late, a second
// reply behind a read that had none) is a finding only on three times the evidence, and says so.
TEST(DoctorFindings, WhatASlowComputerCouldHaveMadeNeedsMoreEvidence)
{
    // Rows vary only the tally's evidence; the loop fixes 20 probes and the host figures.
    const struct {
        const char* what;
        HealthTally health;
        std::vector<std::string> ids;
        std::string says;
    } cases[] = {
        {"one garbled reply", {.garbled = 1}, {"noise"}, "1 of 20 (5%) came garbled"},
        {"two garbled that the computer could have made", {.garbled = 2, .garbledDoubtful = 2}, {}, ""},
        {"three garbled that the computer could have made", {.garbled = 3, .garbledDoubtful = 3}, {"noise"},
         "3 of 20 (15%) came garbled (cut short, too long or with bytes behind them); 3 of them this computer could "
         "have made: it was busy, bytes came in pieces or its own waits woke up to 35.0 ms late"},
        {"a wrong CRC beside them", {.wrongCrc = 1, .garbled = 2, .garbledDoubtful = 2}, {"noise"},
         "; 2 of them this computer could have made"},
        {"second replies behind reads without one", {.doubles = 2, .secondsDoubtful = 2}, {}, ""},
        {"second replies on every read", {.doubles = 20, .secondsDoubtful = 3}, {"clash"},
         "20 of 20 (100%) reads had a second reply"},
    };
    for (const auto& c : cases) {
        DoctorReport report;
        report.health = c.health;
        // With 20 probes, each count reads directly as a percentage: 1 garbled is "1 of 20 (5%)".
        report.health.probes = 20;
        // Replies are the probes left over: the wrong-CRC row gives 20 - 1 - 2 - 0 = 17.
        report.health.replies = 20 - c.health.garbled - c.health.wrongCrc - c.health.doubles;
        // hostLateMs appears in the noise text as "woke up to 35.0 ms late".
        report.health.hostLateMs = 35;
        report.health.longestPauseMs = 12;
        EXPECT_EQ(FindingIds(report), c.ids) << c.what;
        // Rows that expect no finding have no text to check.
        if (!c.says.empty()) {
            const auto findings = Findings(report, DoctorPlan{});
            ASSERT_FALSE(findings.empty()) << c.what;
            EXPECT_NE(findings[0].finding.find(c.says), std::string::npos) << c.what << ": " << findings[0].finding;
        }
    }
}

TEST(DoctorFindings, TheSlowHintNamesTheMarginAndHowToSetTheAdaptersTimer)
{
    DoctorReport report;
    // Three replies of 120 to 150 ms against 20 ms on the wire: slow, with nothing else wrong.
    report.health = {.probes = 3, .replies = 3, .responseMs = {120, 130, 150}, .wireMs = 20};
    auto findings = Findings(report, DoctorPlan{});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].id, "slow");
    // The hint must name the margin and each way given to set the adapter's timer.
    for (const char* says : {"--timeout-margin 200", "an FTDI one's is 16 ms unless set",
                             "echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSBn/latency_timer",
                             "ACTION==\"add\", SUBSYSTEM==\"usb-serial\", DRIVERS==\"ftdi_sio\", ATTR{latency_timer}=\"1\"",
                             "Latency Timer (msec) = 1"})
        EXPECT_NE(findings[0].hint.find(says), std::string::npos) << says << " in " << findings[0].hint;

    // Once the adapter and its current latency are known, the hint names that port and its own
    // sysfs path instead of the generic ttyUSBn.
    report.latency = AdapterLatency{"ttyUSB2", 16};
    findings = Findings(report, DoctorPlan{});
    ASSERT_EQ(findings.size(), 1u);
    for (const char* says : {"ttyUSB2's is 16 ms now", "/sys/bus/usb-serial/devices/ttyUSB2/latency_timer"})
        EXPECT_NE(findings[0].hint.find(says), std::string::npos) << says << " in " << findings[0].hint;

    // Woken 90 ms late for every read, the computer explains the replies' delay.
    report.health.hostLeastLateMs = 90;
    // With the computer waking at least 90 ms late on every read, the slowness is put down to the
    // computer, and the report has no findings at all.
    EXPECT_TRUE(Findings(report, DoctorPlan{}).empty());
}

}  // namespace
