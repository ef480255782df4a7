/*
 * Checks that AddExpectation parses one expectation text into per-channel slots of value and
 * tolerance, and refuses a malformed text without filling any slot.
 */
#include "ctl/module/Expectations.h"
#include "protocol/RegisterMap.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vk35Ctl;

TEST(Expectations, ReadCHnOrAllWithATolerance)
{
    // CH is case-blind and +- may stand for ±. "all" fills every channel, and a zero tolerance is
    // accepted. Refused are a channel past CH8 or below CH1, a missing or negative tolerance, a
    // value that is no number, a fractional channel, a text without the CH prefix, and a second
    // tolerance.
    const struct {
        const char* text;
        int channel;  // 0-based; -1: all; -2: refused
        double value;
        double tolerance;
    } cases[] = {
        {"CH1=12.5±0.2", 0, 12.5, 0.2},  {"ch8=-3+-1", 7, -3, 1},      {"all=50±0.5", -1, 50, 0.5},
        {"CH3=7±0", 2, 7, 0},            {"CH9=1±1", -2, 0, 0},        {"CH0=1±1", -2, 0, 0},
        {"CH1=1", -2, 0, 0},             {"CH1=x±1", -2, 0, 0},        {"CH1=1±-1", -2, 0, 0},
        {"CH1.5=1±1", -2, 0, 0},         {"1=1±1", -2, 0, 0},          {"CH1=1±1±1", -2, 0, 0},
    };
    for (const auto& c : cases) {
        Expectations expectations{};
        const std::string error = AddExpectation(c.text, expectations);
        if (c.channel == -2) {
            EXPECT_FALSE(error.empty()) << c.text;
            // A refused text leaves every slot empty, none of them half filled.
            EXPECT_TRUE(std::none_of(expectations.begin(), expectations.end(), [](const auto& e) { return e.has_value(); }))
                << c.text;
            continue;
        }
        ASSERT_TRUE(error.empty()) << c.text << ": " << error;
        // Only the channel the text names, or every channel for "all", has a slot; every other
        // slot stays empty.
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
            const bool named = c.channel == -1 || c.channel == ch;
            ASSERT_EQ(expectations[ch].has_value(), named) << c.text << " CH" << ch + 1;
            if (named) {
                EXPECT_DOUBLE_EQ(expectations[ch]->value, c.value) << c.text;
                EXPECT_DOUBLE_EQ(expectations[ch]->tolerance, c.tolerance) << c.text;
            }
        }
    }
}
