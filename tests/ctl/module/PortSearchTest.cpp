#include "ctl/module/PortSearch.h"

#include <gtest/gtest.h>

TEST(PortSearch, TheFactoryRateComesFirstThenTheFastest)
{
    EXPECT_EQ(Vk35Ctl::ScanRates(),
              (std::vector<unsigned>{9600, 115200, 57600, 56000, 43000, 38400, 19200, 4800, 2400, 1200, 600, 300}));
}
