/*
 * Checks that the commission command's parser keeps repeated --expect values and refuses wrong
 * combinations or out-of-range numbers with an error naming the reason.
 */
#include "ctl/commands/CommandLine.h"

#include <gtest/gtest.h>

using namespace Vk35Ctl;

TEST(CommissionCommandLine, ExpectMayBeRepeatedAndWrongCombinationsAreRefused)
{
    const auto parsed = ParseCommandLine({"commission", "COM2", "cabinet.json", "--expect", "CH1=5±1", "--batch", "--expect",
                               "all=0+-2", "--samples", "3"});
    ASSERT_TRUE(parsed.invocation) << parsed.error;
    // Repeated values are joined with newlines in the order given, and both the ± and the +- forms
    // are kept as written.
    EXPECT_EQ(parsed.invocation->Value("--expect"), "CH1=5±1\nall=0+-2");

    const struct {
        std::vector<std::string_view> args;
        const char* reason;
    } refused[] = {
        {{"commission", "COM1"}, "needs more"},
        {{"commission", "COM1", "t.json", "--renumber", "3"}, "--renumber is for a bus"},
        {{"commission", "COM1", "t.json", "--station", "3", "--stations", "1-4"}, "--station is for the bench"},
        {{"commission", "COM1", "t.json", "--station", "248"}, "a station 1 to 247"},
        {{"commission", "COM1", "t.json", "--stations", "0-4"}, "--stations takes"},
        {{"commission", "COM1", "t.json", "--samples", "0"}, "--samples takes"},
    };
    for (const auto& c : refused) {
        const auto wrong = ParseCommandLine(c.args);
        EXPECT_FALSE(wrong.invocation) << c.reason;
        // The reason need only appear somewhere in the error, so the message may say more around
        // it.
        EXPECT_NE(wrong.error.find(c.reason), std::string::npos) << wrong.error;
    }
}
