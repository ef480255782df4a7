#include "ctl/commission/CommissionSummary.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vk35Ctl;

TEST(CommissionSummary, CountsEachVerdictAndTheStationsHandedOut)
{
    CommissionSummary summary;
    std::ostringstream none;
    summary.Print(none);
    EXPECT_EQ(none.str(), "summary: 0 modules, 0 passed, 0 failed\nstations handed out: none\n");

    summary.Add(ModuleResult::Pass, 301, 5);
    summary.Add(ModuleResult::Fail, 0, std::nullopt);
    summary.Add(ModuleResult::Stopped, 302, 6);
    std::ostringstream three;
    summary.Print(three);
    EXPECT_EQ(three.str(), "summary: 3 modules, 1 passed, 1 failed, 1 stopped\n"
                           "stations handed out: 5 (ID 301), 6 (ID 302)\n");
}
