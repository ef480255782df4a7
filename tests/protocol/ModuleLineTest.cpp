#include "protocol/ModuleLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct OrderCase {
    const char* name;
    std::optional<unsigned> expected;
    std::vector<unsigned> order;
};

void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << "expected " << (c.expected ? std::to_string(*c.expected) : "none");
}

class SearchOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(SearchOrderTest, FactoryRateThenTheExpectedThenTheFastestDown)
{
    EXPECT_EQ(ModuleLine::SearchOrder(GetParam().expected), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Expectations, SearchOrderTest,
    testing::Values(
        OrderCase{"NoneExpected", std::nullopt,
                  {9600, 115200, 57600, 56000, 43000, 38400, 19200, 4800, 2400, 1200, 600, 300}},
        OrderCase{"ASlowRateExpected", 1200,
                  {9600, 1200, 115200, 57600, 56000, 43000, 38400, 19200, 4800, 2400, 600, 300}},
        OrderCase{"TheFastestExpected", 115200,
                  {9600, 115200, 57600, 56000, 43000, 38400, 19200, 4800, 2400, 1200, 600, 300}},
        OrderCase{"TheFactoryRateExpected", 9600,
                  {9600, 115200, 57600, 56000, 43000, 38400, 19200, 4800, 2400, 1200, 600, 300}},
        OrderCase{"ARateTheModuleLacks", 14400,
                  {9600, 115200, 57600, 56000, 43000, 38400, 19200, 4800, 2400, 1200, 600, 300}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(ModuleLineTest, RatesAreTheListsTextsAsNumbers)
{
    ASSERT_EQ(ModuleLine::Rates.size(), RegisterMap::ModuleBaudRates.size());
    for (std::size_t i = 0; i < ModuleLine::Rates.size(); ++i)
        EXPECT_EQ(std::to_string(ModuleLine::Rates[i]), RegisterMap::ModuleBaudRates[i]);
    EXPECT_EQ(ModuleLine::Rates[RegisterMap::FallbackBaudPosition], ModuleLine::FactoryLine.baud);
}

TEST(ModuleLineTest, RateOfTakesOnlyTheModulesRatesAsItsListWritesThem)
{
    EXPECT_EQ(ModuleLine::RateOf("300"), 300u);
    EXPECT_EQ(ModuleLine::RateOf("43000"), 43000u);
    EXPECT_EQ(ModuleLine::RateOf("115200"), 115200u);
    for (const char* refused : {"", "9601", "09600", " 9600", "9600 ", "9600.0", "+9600", "14400", "1152000"})
        EXPECT_EQ(ModuleLine::RateOf(refused), std::nullopt) << '"' << refused << '"';
}

}  // namespace
