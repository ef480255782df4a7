#include "rtuline/PortSettings.h"

#include <gtest/gtest.h>

using namespace RtuLine;

TEST(PortSettings, AreNamedAndFramedAsSet)
{
    const struct {
        PortSettings line;
        std::string name;
        RtuLine::Parity parity;
    } cases[] = {
        {{9600, 1, 'N'}, "9600 8 N 1", RtuLine::Parity::None},
        {{19200, 2, 'E'}, "19200 8 E 2", RtuLine::Parity::Even},
        {{43000, 1, 'O'}, "43000 8 O 1", RtuLine::Parity::Odd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescribeLine(c.line), c.name);
        const RtuLine::Framing framing = FramingOf(c.line);
        EXPECT_EQ(framing.baud, c.line.baud) << c.name;
        EXPECT_EQ(framing.parity, c.parity) << c.name;
        EXPECT_EQ(framing.stopBits, c.line.stopBits) << c.name;
    }
}
