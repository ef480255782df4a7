/*
 * Checks how an exit status is chosen: from an apply report, from one commissioned module's
 * verdict, and when two statuses are combined. A parameterised suite passes four ApplyReport
 * values to ExitStatusOf, a table drives the module overload, and a nested loop checks that
 * WorseExitStatus returns the higher-ranked of any pair in either order.
 */
#include "ctl/cli/ExitCodes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Vk35Ctl {
namespace {

// One case: the name the generated test is given, the report handed to ExitStatusOf and the status
// it must return.
struct ApplyEnding {
    const char* name;
    ApplyReport report;
    int status;
};

// gtest finds this overload by argument-dependent lookup and uses it when it prints a parameter,
// so a failure shows only the case name and not the whole report.
void PrintTo(const ApplyEnding& ending, std::ostream* out)
{
    *out << ending.name;
}

// Used as the one refused item in three of the cases below.
const Said Baud{"baud", "baud"};

class ApplyExitStatus : public testing::TestWithParam<ApplyEnding> {};

// A silence outranks a stop, and a stop a refusal: the status names what the user must see to first.
TEST_P(ApplyExitStatus, RanksWhatWentWrong)
{
    EXPECT_EQ(ExitStatusOf(GetParam().report), GetParam().status);
}

// Each case adds one kind of trouble to the one before it: refusal alone gives Differs, a stop
// flag with a leftover item gives Stopped, and failed reads give Communication even though the
// stop flag is also set.
INSTANTIATE_TEST_SUITE_P(
    Endings, ApplyExitStatus,
    testing::Values(ApplyEnding{"AllTook", {{"station"}, {}, {}, false, {}, {}, {}, {}}, ExitCode::Done},
                    ApplyEnding{"Refused", {{}, {Baud}, {}, false, {}, {}, {}, {}}, ExitCode::Differs},
                    ApplyEnding{"Stopped", {{}, {Baud}, {}, true, {"parity"}, {}, {}, {}}, ExitCode::Stopped},
                    ApplyEnding{"Silent", {{}, {Baud}, {"read of 40001", "read of 40001"}, true, {}, {}, {}, {}},
                                ExitCode::Communication}),
    [](const testing::TestParamInfo<ApplyEnding>& info) { return std::string(info.param.name); });

// A pass or fail counts only when its record was kept, and otherwise gives Usage; a communication
// failure gives Communication whether or not the record was kept.
TEST(ModuleExitStatus, AVerdictCountsOnlyWithItsRecordKept)
{
    const struct {
        ModuleResult result;
        bool communicationFailed;
        bool kept;
        int status;
    } cases[] = {
        {ModuleResult::Pass, false, true, ExitCode::Done},
        {ModuleResult::Pass, false, false, ExitCode::Usage},
        {ModuleResult::Fail, false, true, ExitCode::Differs},
        {ModuleResult::Fail, false, false, ExitCode::Usage},
        {ModuleResult::Fail, true, true, ExitCode::Communication},
        {ModuleResult::Fail, true, false, ExitCode::Communication},
        {ModuleResult::Stopped, false, true, ExitCode::Stopped},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExitStatusOf(c.result, c.communicationFailed, c.kept), c.status)
            << static_cast<int>(c.result) << " " << c.communicationFailed << " " << c.kept;
}

TEST(WorseExitStatus, AStopOverASilenceOverAFileOverAFailedCheck)
{
    // Ordered mildest first. The inner loop starts at the same index, so each status is also
    // combined with itself and must come back unchanged.
    const int mildestFirst[] = {ExitCode::Done, ExitCode::Differs, ExitCode::Usage, ExitCode::Communication,
                                ExitCode::Stopped};
    for (std::size_t milder = 0; milder < std::size(mildestFirst); ++milder)
        for (std::size_t worse = milder; worse < std::size(mildestFirst); ++worse) {
            EXPECT_EQ(WorseExitStatus(mildestFirst[milder], mildestFirst[worse]), mildestFirst[worse]);
            EXPECT_EQ(WorseExitStatus(mildestFirst[worse], mildestFirst[milder]), mildestFirst[worse]);
        }
}

}  // namespace
}  // namespace Vk35Ctl
