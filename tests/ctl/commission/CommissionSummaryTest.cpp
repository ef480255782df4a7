/*
 * Checks the text CommissionSummary prints after a run: counts of modules by verdict, the stations
 * handed out with their IDs, stations where nothing answered, and passes whose record was not
 * kept.
 */
#include "ctl/commission/CommissionSummary.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vk35Ctl;

TEST(CommissionSummary, CountsEachVerdictAndTheStationsHandedOut)
{
    CommissionSummary summary;
    std::ostringstream none;
    summary.Print(none);
    // An empty summary still prints both lines, with "none" for the stations.
    EXPECT_EQ(none.str(), "summary: 0 modules, 0 passed, 0 failed\nstations handed out: none\n");

    summary.Add(ModuleResult::Pass, true, 301, 5);
    summary.Add(ModuleResult::Fail, true, 0, std::nullopt);
    summary.Add(ModuleResult::Stopped, true, 302, 6);
    std::ostringstream three;
    summary.Print(three);
    // "stopped" appears only once a module stopped. The failed module given no station is left out
    // of the handed-out list.
    EXPECT_EQ(three.str(), "summary: 3 modules, 1 passed, 1 failed, 1 stopped\n"
                           "stations handed out: 5 (ID 301), 6 (ID 302)\n");
}

// A station where nothing answered is no module; a module whose record was not kept passed
// nothing that anyone can show.
TEST(CommissionSummary, NoModuleAndNoRecordAreCountedApart)
{
    const struct {
        const char* name;
        int notFound;
        bool passedUnrecorded;
        const char* said;
    } cases[] = {
        {"two stations silent", 2, false, "summary: 1 module, 1 passed, 0 failed; no module answered at 2 stations: 3, 5\n"},
        {"one station silent", 1, false, "summary: 1 module, 1 passed, 0 failed; no module answered at 1 station: 3\n"},
        {"a pass not recorded", 0, true, "summary: 2 modules, 1 passed, 0 failed, 1 not recorded\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommissionSummary summary;
        // NotFound is called before and after Add, and the stations are listed in call order, 3
        // then 5; a single one is written "1 station".
        if (c.notFound > 0)
            summary.NotFound(3);
        summary.Add(ModuleResult::Pass, true, 304, 4);
        if (c.notFound > 1)
            summary.NotFound(5);
        if (c.passedUnrecorded)
            summary.Add(ModuleResult::Pass, false, 305, 6);
        std::ostringstream out;
        summary.Print(out);
        // Only the first line is compared, so the stations line is not checked here.
        EXPECT_EQ(out.str().substr(0, out.str().find('\n') + 1), c.said);
    }
}
