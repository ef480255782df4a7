#include "ctl/files/Table.h"

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>

namespace Vk35Ctl {
namespace {

struct WidthCase {
    const char* text;
    std::size_t columns;
};

// The widths come from the Unicode tables, not from the locale's character type: the same
// under the plain C locale, where wcswidth would not take a Chinese character at all.
TEST(TableTest, CountsEachCharacterAsTheColumnsATerminalGivesIt)
{
    const WidthCase cases[] = {
        {"CH1", 3},
        {"开路", 4},
        {"4~20mA", 6},
        {"通道", 4},
        {"한글", 4},          // Hangul syllables
        {"ＡＢ", 4},          // full-width Latin
        {"ｱｲｳ", 3},           // half-width katakana
        {"ｶﾞ", 2},            // a half-width voiced mark takes a column of its own
        {"￥5", 3},           // full-width yen sign
        {"𠀋", 2},            // CJK outside the Basic Multilingual Plane
        {"e\u0301", 1},       // a combining accent adds nothing
        {"开\u0301", 2},      // nor on a wide character
        {"1\u20E3", 1},       // an enclosing keycap adds nothing
        {"😀", 2},            // an emoji
        {"ok 👍", 5},
        {"\xff" "A", 2},      // a byte that is no UTF-8 shows as one replacement mark
        {"站1 读 CH3", 10},
    };
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    for (const char* ctype : {"C", locale.c_str()}) {
        ASSERT_NE(std::setlocale(LC_CTYPE, ctype), nullptr) << ctype;
        for (const WidthCase& c : cases)
            EXPECT_EQ(TerminalColumns(c.text), c.columns) << c.text << " under " << ctype;
    }
    std::setlocale(LC_CTYPE, locale.c_str());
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
