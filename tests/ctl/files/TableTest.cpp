#include "ctl/files/Table.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Vk35Ctl {
namespace {

struct WidthCase {
    const char* text;
    std::size_t columns;
};

TEST(TableTest, CountsEachCharacterAsTheColumnsATerminalGivesIt)
{
    const WidthCase cases[] = {
        {"CH1", 3},
        {"开路", 4},
        {"4~20mA", 6},
        {"通道", 4},
        {"ＡＢ", 4},          // full-width Latin
        {"ｱｲｳ", 3},           // half-width katakana
        {"￥5", 3},           // full-width yen sign
        {"𠀋", 2},            // CJK outside the Basic Multilingual Plane
        {"e\u0301", 1},       // a combining accent adds nothing
        {"站1 读 CH3", 10},
    };
    for (const WidthCase& c : cases)
        EXPECT_EQ(TerminalColumns(c.text), c.columns) << c.text;
}

TEST(TableTest, AlignsColumnsWithChineseAndWideCells)
{
    const Table table{{"通道", "VALUE"}, {{"CH1", "开路"}, {"CH2", "12.5"}, {"𠀋𠀋𠀋", "ｱｲ"}}};
    std::ostringstream out;
    PrintTable(table, out);
    // The second column starts at the same screen column on every line: the widest first cell
    // (six columns) and two spaces.
    EXPECT_EQ(out.str(), "通道    VALUE\n"
                         "CH1     开路\n"
                         "CH2     12.5\n"
                         "𠀋𠀋𠀋  ｱｲ\n");
}

}  // namespace
}  // namespace Vk35Ctl
