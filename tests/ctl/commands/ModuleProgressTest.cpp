#include "ctl/commands/ModuleProgress.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <sstream>

using namespace Vk35Ctl;

// Away from a terminal a log gets a line a step and one line for the whole sampling.
TEST(ModuleProgress, ALogGetsALineAStepAndOneForTheSampling)
{
    if (isatty(STDERR_FILENO) == 1)
        GTEST_SKIP() << "the error stream is a terminal, where the bar fills in place";
    std::ostringstream err;
    ModuleProgress progress(err, "COM3");
    progress.Step("find", "looking");
    progress.Rename("COM3 ID 7");
    for (int taken = 0; taken < 10; ++taken)
        progress.Sample(taken, 10);
    progress.Sample(10, 10);
    const std::regex expected("COM3  find +[0-9]+\\.[0-9]{2} s  looking\n"
                              "COM3 ID 7  sample +[0-9]+\\.[0-9]{2} s  \\[#{20}\\] 10/10\n");
    EXPECT_TRUE(std::regex_match(err.str(), expected)) << err.str();
}
