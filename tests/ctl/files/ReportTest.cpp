/*
 * Tests the report chain: records from RecordFixture land in a temporary folder, IndexRecords
 * lists them and names every file it leaves out, and the summary, the thinned trends and the XHTML
 * page are built from that index. WriteReportPage hands its output to a callback piece by piece
 * and reloads each record through a loader callback, so a test can collect the page, parse it back
 * with QXmlStreamReader, or make a single load fail part way. WholeFileWriter is checked to leave
 * the old file untouched until Commit.
 */
#include "ctl/files/RecordIndex.h"
#include "ctl/files/Records.h"
#include "ctl/files/ReportHtml.h"
#include "ctl/files/ReportSummary.h"
#include "ctl/files/ReportTrend.h"
#include "ctl/files/WholeFileWriter.h"
#include "tests/ctl/files/RecordFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace Vk35Ctl;

namespace {

// Makes count copies of one value: a level run into which a test plants a spike, a dip and a
// fault.
QJsonArray Flat(int count, double value)
{
    QJsonArray samples;
    for (int i = 0; i < count; ++i)
        samples.append(value);
    return samples;
}

// Adapts ReadRecord to the loader that WriteReportPage calls: the read's error text goes out
// through why, and its optional record comes back as read.
std::optional<QJsonObject> LoadFile(const IndexedRecord& entry, std::string& why)
{
    RecordFile read = ReadRecord(entry.file);
    why = read.error;
    return read.record;
}

// Collects every piece into one buffer; returning true from the callback lets writing go on, and
// an empty reason is expected once the page has been written to its end.
QByteArray Page(const RecordIndex& index)
{
    QByteArray page;
    const std::string why = WriteReportPage(index, QStringLiteral("made"), LoadFile, [&](const QByteArray& piece) {
        page += piece;
        return true;
    });
    EXPECT_EQ(why, "");
    return page;
}

}  // namespace

TEST(ReportTrend, ThinningKeepsEachStretchsExtremesInOrder)
{
    QJsonArray spiky = Flat(10000, 50);
    spiky[4321] = 95.0;
    spiky[777] = 5.0;
    // A text where a number belongs is a fault: it is expected by index in faults and is not among
    // the values checked as points.
    spiky[9000] = QStringLiteral("开路");
    const QJsonArray few{1.0, 3.0, QStringLiteral("超限"), 2.0};
    const struct {
        const char* name;
        QJsonArray samples;
        std::size_t mostPoints;
        std::vector<int> mustKeep;
        std::vector<int> faults;
    } cases[] = {
        {"a short run is kept whole", few, 3, {0, 1, 3}, {2}},
        {"a spike and a dip in a long run survive", spiky, 2 * TrendStretches, {777, 4321}, {9000}},
        {"no samples", QJsonArray{}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        const ThinnedTrend trend = Thin(c.samples);
        // samples counts every input value, faults included: 4 for the short run, 10000 for the
        // long one, 0 for the empty one.
        EXPECT_EQ(trend.samples, c.samples.size()) << c.name;
        EXPECT_LE(trend.points.size(), c.mostPoints) << c.name;
        EXPECT_TRUE(std::is_sorted(trend.points.begin(), trend.points.end(),
                                   [](const TrendPoint& a, const TrendPoint& b) { return a.sample < b.sample; }))
            << c.name;
        // A kept sample must carry its own value, not only its index.
        for (const int kept : c.mustKeep)
            EXPECT_TRUE(std::any_of(trend.points.begin(), trend.points.end(),
                                    [&](const TrendPoint& p) { return p.sample == kept && p.value == c.samples[kept].toDouble(); }))
                << c.name << ": sample " << kept;
        EXPECT_EQ(trend.faults, c.faults) << c.name;
    }
}

TEST(ReportSummary, EachStationHasTheModuleOfItsLastPassAndConflictsShow)
{
    QTemporaryDir dir;
    using RecordFixture::Module;
    // 100 and 200 both passed at station 11 and were not moved since: both answer there.
    // 300 failed at 12, then passed there. 400 passed at 13 and later failed at 14.
    for (const RecordFixture::ModuleRun& run : {Module(100, "2026-12-14T01:00:00.000Z", 11, "PASS"),
                             Module(200, "2026-12-14T02:00:00.000Z", 11, "PASS"),
                             Module(300, "2026-12-14T03:00:00.000Z", 12, "FAIL"),
                             Module(300, "2026-12-14T04:00:00.000Z", 12, "PASS"),
                             Module(400, "2026-12-14T05:00:00.000Z", 13, "PASS"),
                             Module(400, "2026-12-14T06:00:00.000Z", 14, "FAIL"),
                             Module(500, "2026-12-14T07:00:00.000Z", 15, "STOPPED")})
        ASSERT_FALSE(RecordFixture::Write(dir.path(), run).isEmpty());
    const RecordIndex index = IndexRecords(dir.path());
    ASSERT_EQ(index.records.size(), 7u);
    const std::vector<ModuleHistory> modules = ModulesOf(index);
    ASSERT_EQ(modules.size(), 5u);
    const auto module = [&](int id) {
        return *std::find_if(modules.begin(), modules.end(), [&](const ModuleHistory& m) { return m.id == id; });
    };
    EXPECT_EQ(module(300).records.size(), 2u);
    EXPECT_EQ(module(300).Latest().result, "PASS");
    EXPECT_EQ(module(400).Latest().result, "FAIL");

    // Stations 14 and 15 saw no pass, so only 11, 12 and 13 appear, and 200, the later pass, holds
    // 11 with 100 as its conflict.
    const std::vector<StationHolder> stations = StationsOf(modules);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].station, 11);
    EXPECT_EQ(stations[0].pass->id, 200);
    ASSERT_EQ(stations[0].conflicts.size(), 1u);
    EXPECT_EQ(stations[0].conflicts[0]->id, 100);
    EXPECT_EQ(stations[1].station, 12);
    EXPECT_EQ(stations[1].pass->id, 300);
    EXPECT_TRUE(stations[1].conflicts.empty());
    // 300's last record at 12 is the pass itself, so latest is null there; at 13 it points to
    // 400's later FAIL at 14.
    EXPECT_EQ(stations[1].latest, nullptr);
    EXPECT_EQ(stations[2].station, 13);
    ASSERT_NE(stations[2].latest, nullptr);
    EXPECT_EQ(stations[2].latest->station, 14);

    const QJsonObject json = SummaryJson(index);
    // "modules" equals the seven records, not the five ids; "passed" counts the four PASS records.
    EXPECT_EQ(json["modules"].toInt(), 7);
    EXPECT_EQ(json["passed"].toInt(), 4);
    EXPECT_EQ(json["by_id"].toArray().size(), 5);
    EXPECT_EQ(json["stations"].toArray()[0].toObject()["conflicts"].toArray(), QJsonArray{100});
}

TEST(RecordIndex, AFolderBeyondTheLimitsIsRefusedNamingBothFigures)
{
    QTemporaryDir dir;
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(RecordFixture::Write(dir.path(), RecordFixture::Module(4700 + i, QStringLiteral("2026-12-14T0%1:00:00.000Z").arg(i), 11, "PASS"))
                         .isEmpty());
    // Four records fit a record limit of four exactly.
    const RecordIndex whole = IndexRecords(dir.path(), {4, 1 << 20});
    EXPECT_TRUE(whole.refusal.empty()) << whole.refusal;
    EXPECT_EQ(whole.records.size(), 4u);
    // Lowering either figure, the record count to 3 or the second figure to 1024, must refuse the
    // whole folder: no records at all, and a reason naming both the folder's count and the limit.
    for (const IndexLimits limits : {IndexLimits{3, 1 << 20}, IndexLimits{4, 1024}}) {
        const RecordIndex refused = IndexRecords(dir.path(), limits);
        EXPECT_TRUE(refused.records.empty());
        EXPECT_NE(refused.refusal.find(" holds 4 records, "), std::string::npos) << refused.refusal;
        EXPECT_NE(refused.refusal.find("at most " + std::to_string(limits.records) + " records and "),
                  std::string::npos)
            << refused.refusal;
    }
}

TEST(RecordIndex, EveryFileThatIsNoRecordIsNamedWithWhy)
{
    QTemporaryDir dir;
    // The one sound record; the link made below points at it and must still be left out.
    const QString good = RecordFixture::Write(dir.path(), {});
    ASSERT_FALSE(good.isEmpty());
    QByteArray broken = QJsonDocument(RecordFixture::Record(RecordFixture::Module(815, "2026-12-14T01:00:00.000Z", 11, "PASS"))).toJson();
    // Putting the bytes 0xFF 0xFE in place of the operator's name makes the file invalid UTF-8.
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
    // A named pipe and a symbolic link to the good record: each must be left out with its own
    // reason, the link even though its target is a sound record.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.json")).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(good).constData(), QFile::encodeName(dir.filePath("link.json")).constData()), 0);

    const RecordIndex index = IndexRecords(dir.path());
    ASSERT_EQ(index.records.size(), 1u);
    // Three bad files, the pipe and the link make five left out, against one indexed record.
    ASSERT_EQ(index.leftOut.size(), 5u);
    const auto leftOut = [&](const char* name) {
        return *std::find_if(index.leftOut.begin(), index.leftOut.end(),
                             [&](const LeftOut& f) { return f.file.endsWith(QLatin1String(name)); });
    };
    for (const auto& file : files) {
        EXPECT_NE(leftOut(file.name).why.find(file.why), std::string::npos) << leftOut(file.name).why;
        EXPECT_NE(leftOut(file.name).why.find(file.name), std::string::npos) << leftOut(file.name).why;
        EXPECT_EQ(leftOut(file.name).foreign, file.foreign) << file.name;
    }
    EXPECT_NE(leftOut("fifo.json").why.find("not a regular file"), std::string::npos) << leftOut("fifo.json").why;
    EXPECT_NE(leftOut("link.json").why.find("a link"), std::string::npos) << leftOut("link.json").why;

    // The page names them too, each once, and parses.
    const QString page = QString::fromUtf8(Page(index));
    // Only character data is gathered, so each name must show exactly once in what a reader sees,
    // and the page must parse.
    QXmlStreamReader xml(page);
    QString shown;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::Characters)
            shown += xml.text();
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    for (const char* name : {"latin1.json", "cut.json", "cabinet.json", "fifo.json", "link.json"})
        EXPECT_EQ(shown.count(QLatin1String(name)), 1) << name;
}

TEST(ReportPage, EveryTextFromARecordIsEscaped)
{
    QTemporaryDir dir;
    // Markup, single and double quotes, an ampersand and Chinese text in one value: each must
    // reach the page as text and none as a tag.
    const QString hostile = QStringLiteral("<script>alert('x')</script> & \"李工\"");
    RecordFixture::ModuleRun run;
    run.operatorName = hostile;
    run.problems = QJsonArray{"a <b> problem"};
    run.written = QJsonArray{"CH1 <i>upper_limit_tenths</i>: 1 -> 2"};
    ASSERT_FALSE(RecordFixture::Write(dir.path(), run).isEmpty());
    const QString html = QString::fromUtf8(Page(IndexRecords(dir.path())));
    EXPECT_FALSE(html.contains("<script"));
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_FALSE(html.contains("<i>"));
    QXmlStreamReader xml(html);
    QString shown;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::Characters)
            shown += xml.text();
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    // Parsing turns the entities back into characters, so the hostile name and the problem text
    // must show exactly as written.
    for (const QString& text : {hostile, QStringLiteral("a <b> problem")})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
}

TEST(ReportPage, ARecordThatCannotBeReadAgainEndsThePageWithWhy)
{
    QTemporaryDir dir;
    for (int id : {1, 2, 3})
        ASSERT_FALSE(RecordFixture::Write(dir.path(), RecordFixture::Module(id, QStringLiteral("2026-12-14T0%1:00:00.000Z").arg(id), id, "PASS"))
                         .isEmpty());
    const RecordIndex index = IndexRecords(dir.path());
    int loads = 0;
    // Fails only on the second load, a record gone after indexing; every other load goes through
    // LoadFile.
    const auto secondGone = [&](const IndexedRecord& entry, std::string& why) -> std::optional<QJsonObject> {
        if (++loads == 2) {
            why = entry.file.toStdString() + ": gone";
            return std::nullopt;
        }
        return LoadFile(entry, why);
    };
    QByteArray page;
    const std::string why = WriteReportPage(index, QStringLiteral("made"), secondGone, [&](const QByteArray& piece) {
        page += piece;
        return true;
    });
    // The loader's reason comes back from WriteReportPage, and the page stops short of its closing
    // html tag.
    EXPECT_NE(why.find(": gone"), std::string::npos) << why;
    EXPECT_FALSE(page.contains("</html>"));
}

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
        // Destroyed at the end of this scope without Commit: the old content must survive, and no
        // other file, hidden ones included, may be left beside it.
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
    // Five pieces of 100 KiB, 512000 bytes, replace the twelve-byte old page.
    EXPECT_EQ(QFileInfo(path).size(), 5 * piece.size());

    // A directory as the target is refused at Open.
    EXPECT_NE(WholeFileWriter(dir.path()).Open().find("not a regular file"), std::string::npos);
}
