#include "ctl/commission/ModuleProgress.h"
#include "ctl/files/Table.h"
#include "ctl/text/Language.h"

#include <QCoreApplication>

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

// A Chinese step name takes two columns a character: the time after it stays where the
// English run has it, and the name itself is the run's.
TEST(ModuleProgress, AStepIsNamedInTheRunsLanguageWithTheTimeInItsColumn)
{
    int argc = 1;
    char name[] = "ctl_commission_output_tests";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    std::ostringstream english;
    std::ostringstream chinese;
    ModuleProgress(english, "COM3").Step("prove", "x");
    ASSERT_TRUE(Speak(Language::Chinese));
    ModuleProgress(chinese, "COM3").Step("prove", "x");
    Speak(Language::English);

    EXPECT_EQ(chinese.str().rfind("COM3  判定 ", 0), 0u) << chinese.str();
    const auto timeColumn = [](const std::string& line) {
        return TerminalColumns(line.substr(0, line.find_first_of("0123456789", line.find("  ") + 2)));
    };
    EXPECT_EQ(timeColumn(chinese.str()), timeColumn(english.str())) << english.str() << chinese.str();
}
