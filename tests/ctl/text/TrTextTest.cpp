/*
 * Checks that TrText fills the numbered places of a sentence from successive arg calls, each value
 * into its own place only.
 */
#include "ctl/text/Tr.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using Vk35Ctl::TrText;

namespace {

struct Filling {
    const char* sentence;
    std::string a;
    std::string b;
    std::string expected;
};

void PrintTo(const Filling& row, std::ostream* out)
{
    *out << row.sentence << " <- " << row.a << ", " << row.b;
}

class TrTextFilling : public testing::TestWithParam<Filling> {};

TEST_P(TrTextFilling, PutsEachValueInItsOwnPlaceOnly)
{
    const Filling& row = GetParam();
    EXPECT_EQ(TrText(QString::fromUtf8(row.sentence)).arg(row.a).arg(row.b).str(), row.expected);
}

// Values that hold %1 or %2 go in as they are and are not filled again, and a % with no number
// after it stays. When %10 is the lowest place left, the second arg fills it. Places may come in
// any order.
INSTANTIATE_TEST_SUITE_P(
    Values, TrTextFilling,
    testing::Values(Filling{"cannot write %1: %2", "/tmp/a", "disk full", "cannot write /tmp/a: disk full"},
                    // Translations may put the places in another order.
                    Filling{"%2：无法写入 %1", "/tmp/a", "磁盘已满", "磁盘已满：无法写入 /tmp/a"},
                    Filling{"cannot write %1: %2", "/tmp/100%2done", "disk full",
                            "cannot write /tmp/100%2done: disk full"},
                    Filling{"cannot write %1: %2", "/tmp/%1", "%1%2", "cannot write /tmp/%1: %1%2"},
                    Filling{"CH%1 reads %2%", "3", "50", "CH3 reads 50%"},
                    Filling{"%1 of %10", "a", "b", "a of b"},
                    // A place left without a value stays as it was.
                    Filling{"%1 %2 %3", "a", "b", "a b %3"}));

TEST(TrText, NumbersFillAsDigits)
{
    // Signed and unsigned numbers are written as decimal digits, with the minus sign kept.
    EXPECT_EQ(TrText(QStringLiteral("%1 of %2 failed")).arg(-3).arg(7u).str(), "-3 of 7 failed");
}

}  // namespace
