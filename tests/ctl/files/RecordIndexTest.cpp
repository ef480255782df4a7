/*
 * Checks how IndexRecords reads a folder of commissioning records. The first test writes four
 * records and then indexes them under different limits: limits that fit take all four, and any
 * limit the folder exceeds returns no records and a refusal naming both figures. The second test
 * fills a folder with one good record and five files the index must leave out. Each left-out entry
 * must say why, carry the file's name, and set foreign only for well-formed JSON of another
 * format. The report page built from the index must then name each left-out file exactly once.
 */
#include "ctl/files/RecordIndex.h"
#include "tests/ctl/files/RecordFixture.h"
#include "tests/ctl/files/ReportPage.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace Vk35Ctl;

TEST(RecordIndex, AFolderBeyondTheLimitsIsRefusedNamingBothFigures)
{
    // Four records with IDs 4700 to 4703, each with its own hour, so the folder holds exactly
    // four.
    QTemporaryDir dir;
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(RecordFixture::Write(dir.path(), RecordFixture::Module(4700 + i, QStringLiteral("2026-12-14T0%1:00:00.000Z").arg(i), 11, "PASS"))
                         .isEmpty());
    // The limits are the record count first and then a second figure, and four records fit under
    // both here.
    const RecordIndex whole = IndexRecords(dir.path(), {4, 1 << 20});
    EXPECT_TRUE(whole.refusal.empty()) << whole.refusal;
    EXPECT_EQ(whole.records.size(), 4u);
    // Each pair goes over exactly one limit: three is one record too few, and 1024 for the second
    // figure is too small for four records.
    for (const IndexLimits limits : {IndexLimits{3, 1 << 20}, IndexLimits{4, 1024}}) {
        const RecordIndex refused = IndexRecords(dir.path(), limits);
        // A refused index returns no records at all, not the first few that fit.
        EXPECT_TRUE(refused.records.empty());
        // The refusal states what the folder holds and what was allowed, so the user can see which
        // limit to raise.
        EXPECT_NE(refused.refusal.find(" holds 4 records, "), std::string::npos) << refused.refusal;
        EXPECT_NE(refused.refusal.find("at most " + std::to_string(limits.records) + " records and "),
                  std::string::npos)
            << refused.refusal;
    }
}

TEST(RecordIndex, EveryFileThatIsNoRecordIsNamedWithWhy)
{
    QTemporaryDir dir;
    // The one good record, written with the fixture's default run. Its path is used below as the
    // target of the link.
    const QString good = RecordFixture::Write(dir.path(), {});
    ASSERT_FALSE(good.isEmpty());
    // The bytes of a real record, so each broken file below fails for a single reason and not for
    // being empty.
    QByteArray broken = QJsonDocument(RecordToJson(RecordFixture::Record(RecordFixture::Module(815, "2026-12-14T01:00:00.000Z", 11, "PASS")))).toJson();
    // Swaps the operator text for bytes that are not valid UTF-8, while the file stays otherwise
    // well-formed JSON.
    broken.replace("李工", "\xff\xfe");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
        bool foreign;
    } files[] = {
        {"latin1.json", broken, "not UTF-8 text", false},
        {"cut.json", broken.left(100), "not JSON", false},
        {"cabinet.json", R"({"format": "vk35ctl configuration 1"})", "not a commissioning record", true},
    };
    for (const auto& file : files) {
        QFile out(dir.filePath(file.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
    }
    // Opening a FIFO for reading waits for a writer, so the index has to refuse it by its file
    // type before reading it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.json")).constData(), 0600), 0);
    // The link points to the valid record, so the only thing wrong with it is that it is a link.
    ASSERT_EQ(::symlink(QFile::encodeName(good).constData(), QFile::encodeName(dir.filePath("link.json")).constData()), 0);

    const RecordIndex index = IndexRecords(dir.path());
    // Only good.json is indexed, and all five of the others are left out.
    ASSERT_EQ(index.records.size(), 1u);
    ASSERT_EQ(index.leftOut.size(), 5u);
    // Finds a left-out entry by the end of its path, because the entries carry the full path
    // rather than the bare name.
    const auto leftOut = [&](const char* name) {
        return *std::find_if(index.leftOut.begin(), index.leftOut.end(),
                             [&](const LeftOut& f) { return f.file.endsWith(QLatin1String(name)); });
    };
    for (const auto& file : files) {
        EXPECT_NE(leftOut(file.name).why.english.find(file.why), std::string::npos) << leftOut(file.name).why.english;
        EXPECT_NE(leftOut(file.name).why.english.find(file.name), std::string::npos) << leftOut(file.name).why.english;
        EXPECT_EQ(leftOut(file.name).foreign, file.foreign) << file.name;
    }
    EXPECT_NE(leftOut("fifo.json").why.english.find("not a regular file"), std::string::npos) << leftOut("fifo.json").why.english;
    EXPECT_NE(leftOut("link.json").why.english.find("a link"), std::string::npos) << leftOut("link.json").why.english;

    // The page names them too, each once, and parses.
    const QString shown = ReportPage::ShownText(QString::fromUtf8(ReportPage::Page(index)));
    for (const char* name : {"latin1.json", "cut.json", "cabinet.json", "fifo.json", "link.json"})
        EXPECT_EQ(shown.count(QLatin1String(name)), 1) << name;
}
