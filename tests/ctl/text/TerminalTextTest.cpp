#include "ctl/text/TerminalText.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using Vk35Ctl::CharsetWriter;
using Vk35Ctl::TerminalCharset;

namespace {

// What `pieces`, written one after another, become in `charset`, and what had come out after
// each piece.
std::vector<std::string> Written(const std::string& charset, const std::vector<std::string>& pieces)
{
    std::ostringstream target;
    std::vector<std::string> after;
    {
        CharsetWriter writer(*target.rdbuf(), charset);
        EXPECT_TRUE(writer.Converts()) << charset;
        std::ostream out(&writer);
        for (const std::string& piece : pieces) {
            out << piece;
            after.push_back(target.str());
        }
    }
    after.push_back(target.str());
    return after;
}

TEST(CharsetWriter, PassesEachCharacterOnInTheTerminalsSetOnceItHasComeWhole)
{
    // "中文" in GB18030 is D6 D0 CE C4; its UTF-8 bytes come here one write at a time.
    const std::vector<std::string> after = Written(
        "GB18030", {"CH1 ", "\xE4", "\xB8", "\xAD", "\xE6\x96\x87", "\n"});
    EXPECT_EQ(after[0], "CH1 ");
    EXPECT_EQ(after[1], "CH1 ");
    EXPECT_EQ(after[2], "CH1 ");
    EXPECT_EQ(after[3], "CH1 \xD6\xD0");
    EXPECT_EQ(after[5], "CH1 \xD6\xD0\xCE\xC4\n");
}

TEST(CharsetWriter, WritesAQuestionMarkForWhatTheSetLacksOrIsNoUtf8)
{
    const struct {
        const char* name;
        const char* charset;
        std::string written;
        std::string expected;
    } cases[] = {
        {"a byte that is no UTF-8", "GB18030", "a\xFF" "b", "a?b"},
        {"a character Latin-1 has", "ISO-8859-1", "20\xC2\xB0" "C", "20\xB0" "C"},
        {"one it lacks", "ISO-8859-1", "\xE4\xB8\xAD!", "?!"},
        {"a character cut short at the end", "GB18030", "x\xE4\xB8", "x??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.charset, {c.written}).back(), c.expected);
    }
}

// The locale of the environment names the set; UTF-8 and the C locale need nothing done.
TEST(TerminalCharset, IsTheLocalesWhereItIsNotUtf8)
{
    const char* const was = getenv("LC_ALL");
    const std::string before = was ? was : "";
    struct Restore {
        const std::string& before;
        bool had;
        ~Restore() { had ? setenv("LC_ALL", before.c_str(), 1) : unsetenv("LC_ALL"); }
    } restore{before, was != nullptr};

    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(TerminalCharset(), "");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(TerminalCharset(), "");
    const locale_t gb18030 = newlocale(LC_CTYPE_MASK, "zh_CN.GB18030", locale_t{});
    if (!gb18030)
        GTEST_SKIP() << "the zh_CN.GB18030 locale is not made here (scripts/setup.sh makes it)";
    freelocale(gb18030);
    setenv("LC_ALL", "zh_CN.GB18030", 1);
    EXPECT_EQ(TerminalCharset(), "GB18030");
}

}  // namespace
