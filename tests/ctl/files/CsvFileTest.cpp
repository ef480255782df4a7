/*
 * Checks that CsvAppendFile writes the mark only into a file it creates and appends rows after
 * what an existing file already holds. It also checks that fields are quoted where needed and that
 * CsvRows reads both files back to the same header and last row.
 */
#include "ctl/files/CsvFile.h"
#include "tests/ctl/files/FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Vk35Ctl;

namespace {

const QByteArray Mark = QByteArrayLiteral("\xEF\xBB\xBF");

}  // namespace

TEST(CsvAppendFile, ANewFileStartsWithTheMarkAndAnAppendKeepsWhatTheFileHas)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath("fresh.csv");
    const QString plain = dir.filePath("plain.csv");
    FileBytes::Write(plain, "a,b\n1,2\n");
    for (const QString& path : {fresh, plain}) {
        CsvAppendFile csv;
        ASSERT_EQ(csv.Open(path, {"a", "b"}), "");
        ASSERT_EQ(csv.Append({"站, 3", "\"4\""}), "");
    }
    // A field holding a comma is wrapped in quotes, and each quote inside a quoted field is
    // doubled.
    EXPECT_EQ(FileBytes::Read(fresh), Mark + "a,b\n\"站, 3\",\"\"\"4\"\"\"\n");
    EXPECT_EQ(FileBytes::Read(plain), "a,b\n1,2\n\"站, 3\",\"\"\"4\"\"\"\n");
    for (const QString& path : {fresh, plain}) {
        const auto rows = CsvRows(FileBytes::Read(path));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), (std::vector<QString>{"a", "b"}));
        EXPECT_EQ(rows.back(), (std::vector<QString>{QStringLiteral("站, 3"), "\"4\""}));
    }
}
