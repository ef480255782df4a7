#include "ctl/bus/DoctorFindings.h"

#include <gtest/gtest.h>

namespace {

using namespace Vk35Ctl;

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
    const Traffic polled{.frames = 12, .requests = 6, .listenedMs = 2000, .quietMs = 100, .quiet = true};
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
        report.held = c.held;
        report.health = c.health;
        EXPECT_EQ(FindingIds(report), c.ids) << c.what;
        std::string text;
        for (const Finding& finding : Findings(report, DoctorPlan{}))
            text += finding.finding + "\n";
        EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
        EXPECT_FALSE(NothingAnswers(report) && c.held) << c.what;
    }
}

TEST(DoctorFindings, TheSlowHintNamesTheMarginToGive)
{
    DoctorReport report;
    report.health = {.probes = 3, .replies = 3, .responseMs = {120, 130, 150}, .wireMs = 20};
    const auto findings = Findings(report, DoctorPlan{});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].id, "slow");
    EXPECT_NE(findings[0].hint.find("--timeout-margin 200"), std::string::npos) << findings[0].hint;
}

}  // namespace
