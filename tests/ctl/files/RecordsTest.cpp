#include "ctl/files/Records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Vk35Ctl;

TEST(Records, ARecordIsNeverOverwrittenAndEachGetsARowAndBothFollowTheUmask)
{
    QTemporaryDir dir;
    const mode_t umaskBefore = ::umask(002);
    const auto restore = qScopeGuard([&] { ::umask(umaskBefore); });
    const QJsonObject record{{"format", "vk35ctl commissioning record 1"}, {"id", 4711},
                             {"time", "2026-12-14T01:02:03.456Z"}, {"station", 1},
                             {"line", "19200 8 N 1"}, {"result", "FAIL"}, {"operator", "李工"}, {"port", "COM3"},
                             {"failed_channels", QJsonArray{"CH2", "CH5"}},
                             {"channels", QJsonArray{QJsonObject{{"channel", 2},
                                                                 {"checks", QJsonArray{QJsonObject{
                                                                                {"check", "status"},
                                                                                {"verdict", "FAIL"},
                                                                                {"detail", "开路 in 3 of 3"}}}}}}}};
    const WrittenRecord first = WriteRecord(dir.path(), record);
    ASSERT_FALSE(first.path.isEmpty()) << first.error;
    QJsonObject second = record;
    second["result"] = "PASS";
    second["failed_channels"] = QJsonArray{};
    const WrittenRecord again = WriteRecord(dir.path(), second);
    ASSERT_FALSE(again.path.isEmpty()) << again.error;
    EXPECT_NE(first.path, again.path);
    ASSERT_TRUE(AppendRecordRow(dir.path(), record, first.path, 11).empty());
    ASSERT_TRUE(AppendRecordRow(dir.path(), second, again.path, 11).empty());

    for (const QString& path : {first.path, again.path})
        EXPECT_TRUE(ReadRecord(path).record) << ReadRecord(path).error;
    EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files).size(), 0);
    QFile csv(dir.filePath("commissioning.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFtime,")) << bytes.left(8).toHex().toStdString();
    const QStringList rows = QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "time,id,station,baud,result,failed_channels,record,operator,port,reason");
    // The station it was handed, not the one it answers at after failing.
    EXPECT_EQ(rows[1], "2026-12-14T01:02:03.456Z,4711,11,19200,FAIL,CH2 CH5," + QFileInfo(first.path).fileName()
                           + QStringLiteral(",李工,COM3,CH2 status: 开路 in 3 of 3"));
    EXPECT_TRUE(rows[2].contains(",PASS,,"));
    for (const QString& path : {first.path, again.path, csv.fileName()}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0664u) << path.toStdString();
    }

    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const WrittenRecord refused = WriteRecord(blocker.fileName(), record);
    EXPECT_TRUE(refused.path.isEmpty());
    EXPECT_FALSE(refused.error.empty());
}
