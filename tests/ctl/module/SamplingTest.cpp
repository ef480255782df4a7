/*
 * Checks ProveChannel's verdict on a channel's readings against the status texts, the 0..100 range
 * and an optional expected value with its tolerance. It also checks which of the channel's checks
 * fail.
 */
#include "ctl/module/Sampling.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace Vk35Ctl;

namespace {

// Each text is std::to_string of the value, such as 49.600000 for 49.6; status readings are
// written by hand, with no value.
std::vector<Reading> Values(std::initializer_list<double> values)
{
    std::vector<Reading> readings;
    for (const double value : values)
        readings.push_back({std::to_string(value), value});
    return readings;
}

}  // namespace

TEST(ChannelProof, FaultsRangeAndReferenceEachFailAChannel)
{
    const Expectation fifty{50, 0.5};
    // Both ends are inclusive: 0 and 100 pass but 100.1 fails, and against 50±0.5 a reading of
    // 50.5 passes while 50.6 fails. A disabled channel gets Disabled and no failing check, even
    // when it reads open circuit.
    const struct {
        const char* name;
        std::vector<Reading> readings;
        bool enabled;
        std::optional<Expectation> expected;
        ChannelVerdict verdict;
        const char* failingCheck;  // the check that fails, with a word of its detail
        const char* detail;
    } cases[] = {
        {"inside", Values({49.6, 50.5}), true, fifty, ChannelVerdict::Pass, "", ""},
        {"on the range's edges", Values({0, 100}), true, {}, ChannelVerdict::Pass, "", ""},
        {"open circuit", {{"开路", {}}, {"50", 50}}, true, {}, ChannelVerdict::Fail, "status", "开路 in 1 of 2"},
        {"measurement error", {{"50", 50}, {"错误", {}}}, true, {}, ChannelVerdict::Fail, "status", "错误 in 1 of 2"},
        {"above the range", Values({50, 100.1}), true, {}, ChannelVerdict::Fail, "range", "outside 0..100"},
        {"astray", Values({50, 50.6}), true, fifty, ChannelVerdict::Fail, "expected", "expected 50±0.5"},
        {"disabled though open", {{"开路", {}}}, false, fifty, ChannelVerdict::Disabled, "", ""},
    };
    for (const auto& c : cases) {
        const ChannelProof proof = ProveChannel(c.readings, c.enabled, 0, 100, c.expected);
        EXPECT_EQ(proof.verdict, c.verdict) << c.name;
        for (const Check& check : proof.checks) {
            // Every check but the named one must pass, and with an empty name all checks pass. The
            // detail counts the readings with that status, as 1 of 2.
            EXPECT_EQ(check.passed, check.what != c.failingCheck) << c.name << ": " << check.what;
            if (check.what == c.failingCheck) {
                EXPECT_NE(check.detail.english.find(c.detail), std::string::npos) << c.name << ": " << check.detail.english;
            }
        }
    }
}
