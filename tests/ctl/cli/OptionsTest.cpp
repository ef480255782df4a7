/*
 * Checks the option value parsers: a number list with ranges comes back sorted and without repeats
 * within its bounds, rates are a plain comma list, a port number is read case-insensitively from
 * COMn, and any malformed or empty text gives a false result.
 */
#include "ctl/cli/Options.h"

#include <gtest/gtest.h>

using namespace Vk35Ctl;

TEST(Options, ListsOfNumbersAndRates)
{
    EXPECT_EQ(NumberList("1-3,7,2", 1, 100), (std::vector<int>{1, 2, 3, 7}));
    EXPECT_EQ(NumberList("247", 1, 255), (std::vector<int>{247}));
    EXPECT_FALSE(NumberList("", 1, 100));
    EXPECT_FALSE(NumberList("1-", 1, 100));
    EXPECT_FALSE(NumberList("a", 1, 100));
    EXPECT_EQ(RateList("300,43000,115200"), (std::vector<unsigned>{300, 43000, 115200}));
    EXPECT_FALSE(RateList("9600,"));
    EXPECT_EQ(PortNumber("com12"), 12);
    EXPECT_FALSE(PortNumber("COM"));
}
