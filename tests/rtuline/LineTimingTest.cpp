#include "rtuline/LineTiming.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using RtuLine::Framing;
using RtuLine::Parity;

struct TimingCase {
    Framing framing;
    double bits;
    std::chrono::nanoseconds character;
    std::chrono::nanoseconds gap;
};

class LineTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(LineTiming, CharacterAndFrameGap)
{
    const TimingCase& c = GetParam();
    EXPECT_DOUBLE_EQ(RtuLine::BitsPerCharacter(c.framing), c.bits);
    EXPECT_NEAR(RtuLine::CharacterTime(c.framing).count(), c.character.count(), 1);
    EXPECT_NEAR(RtuLine::FrameGap(c.framing).count(), c.gap.count(), 1);
}

// The gap is 3.5 characters, but never less than 1.75 ms: that decides from 19200 up only
// where a character is short enough.
INSTANTIATE_TEST_SUITE_P(Lines, LineTiming,
                         testing::Values(TimingCase{{9600, Parity::None, 1}, 10, 1041667ns, 3645833ns},
                                         TimingCase{{9600, Parity::Even, 1}, 11, 1145833ns, 4010417ns},
                                         TimingCase{{9600, Parity::None, 2}, 11, 1145833ns, 4010417ns},
                                         TimingCase{{300, Parity::Odd, 1.5}, 11.5, 38333333ns, 134166667ns},
                                         TimingCase{{19200, Parity::None, 1}, 10, 520833ns, 1822917ns},
                                         TimingCase{{38400, Parity::None, 1}, 10, 260417ns, 1750000ns},
                                         TimingCase{{115200, Parity::None, 1}, 10, 86806ns, 1750000ns}));

TEST(LineTiming, WireTimeOfAFrameIsItsCharactersBackToBack)
{
    const Framing line{9600, Parity::None, 1};
    // A one-register read: 8 bytes out, 7 back.
    EXPECT_NEAR(RtuLine::WireTime(line, 15).count(), 15625000, 1);
    EXPECT_EQ(RtuLine::WireTime(line, 0), 0ns);
}

}  // namespace
