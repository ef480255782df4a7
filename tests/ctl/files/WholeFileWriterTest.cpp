/*
 * Checks that WholeFileWriter replaces its file only on Commit: a writer dropped after Open and
 * Append leaves the old content and no stray file, a committed one leaves exactly the appended
 * bytes, and Open refuses a directory.
 */
#include "ctl/files/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Vk35Ctl;

TEST(WholeFileWriter, APageLeftUnfinishedLeavesTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.html");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old page");
    old.close();
    const QByteArray piece(100 * 1024, 'x');  // more than one write's worth, so some reach the disk
    {
        // Leaving this scope destroys the writer uncommitted.
        WholeFileWriter unfinished(path);
        ASSERT_EQ(unfinished.Open(), "");
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(unfinished.Append(piece));
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old page"));
    old.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.html"});

    WholeFileWriter whole(path);
    ASSERT_EQ(whole.Open(), "");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(whole.Append(piece));
    ASSERT_EQ(whole.Commit(), "");
    // 5 × 102400 = 512000 bytes.
    EXPECT_EQ(QFileInfo(path).size(), 5 * piece.size());

    EXPECT_NE(WholeFileWriter(dir.path()).Open().find("not a regular file"), std::string::npos);
}
