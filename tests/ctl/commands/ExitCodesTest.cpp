#include "ctl/commands/ExitCodes.h"

#include <gtest/gtest.h>

namespace Vk35Ctl {
namespace {

struct ApplyEnding {
    const char* name;
    ApplyReport report;
    int status;
};

class ApplyExitStatus : public testing::TestWithParam<ApplyEnding> {};

// A silence outranks a stop, and a stop a refusal: the status names what the user must see to first.
TEST_P(ApplyExitStatus, RanksWhatWentWrong)
{
    EXPECT_EQ(ExitStatusOf(GetParam().report), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ApplyExitStatus,
    testing::Values(ApplyEnding{"AllTook", {{"station"}, {}, "", false, {}, {}, {}}, ExitCode::Done},
                    ApplyEnding{"Refused", {{}, {"baud"}, "", false, {}, {}, {}}, ExitCode::Differs},
                    ApplyEnding{"Stopped", {{}, {"baud"}, "", true, {"parity"}, {}, {}}, ExitCode::Stopped},
                    ApplyEnding{"Silent", {{}, {"baud"}, "read of 40001", true, {}, {}, {}},
                                ExitCode::Communication}),
    [](const testing::TestParamInfo<ApplyEnding>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vk35Ctl
