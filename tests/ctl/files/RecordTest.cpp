/*
 * Checks that commissioning records pass to and from JSON without loss. A record file written by
 * an earlier vk35ctl must still read with every field, including NaN samples and per-sample fault
 * texts. Records built with RecordFixture are turned into JSON, read back and written again, and
 * the result must match key for key. The newer fields (the unknown-result writes, the host and the
 * shared ID) appear in the JSON only when they are set. RecordFromJson must refuse JSON of another
 * kind.
 */
#include "ctl/files/Record.h"
#include "ctl/files/Records.h"
#include "tests/ctl/files/FileBytes.h"
#include "tests/ctl/files/RecordFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Vk35Ctl;

namespace {

// A record as vk35ctl commission wrote it before records had a type of their own: a module
// that failed CH1 and CH2 against their references and CH3 open.
const QString EarlierRecord = QStringLiteral(EARLIER_RECORD);

// Reads a file as a JSON object. RecordFromJson treats an empty object as no record, and
// JsonOfAnotherKindIsNoRecord relies on that.
QJsonObject JsonOfFile(const QString& path)
{
    return QJsonDocument::fromJson(FileBytes::Read(path)).object();
}

}  // namespace

TEST(Record, AnEarlierRecordReadsWithEveryField)
{
    // ReadRecord takes a path. EarlierRecord is used both here and as a file in JsonOfFile.
    const RecordFile read = ReadRecord(EarlierRecord);
    ASSERT_TRUE(read.record) << read.error.english;
    const CommissioningRecord& record = *read.record;
    EXPECT_EQ(record.id, 6942);
    EXPECT_EQ(record.time, QStringLiteral("2026-12-14T07:03:02.933Z"));
    EXPECT_EQ(record.operatorName, QStringLiteral("李工"));
    EXPECT_EQ(record.port, QStringLiteral("COM1"));
    EXPECT_EQ(record.lineBefore, QStringLiteral("9600 8 N 1"));
    EXPECT_EQ(record.stationBefore, 1);
    EXPECT_EQ(record.line, QStringLiteral("19200 8 N 1"));
    EXPECT_EQ(record.station, 11);
    EXPECT_EQ(record.result, QStringLiteral("FAIL"));
    // All three failing channels are listed, both the two out of reference and the open one.
    EXPECT_EQ(record.failedChannels, (QStringList{"CH1", "CH2", "CH3"}));
    EXPECT_EQ(record.samplesAsked, 3);
    EXPECT_EQ(record.written.size(), 3);
    ASSERT_TRUE(record.before && record.after);
    EXPECT_EQ((*record.after)["station"].toInt(), 11);
    // All eight channels are present, including those that have no expected reference.
    ASSERT_EQ(record.channels.size(), 8u);

    // CH1 failed because its first sample, 62.5, lies outside the expected 50 ± 1.
    const RecordChannel& first = record.channels[0];
    EXPECT_EQ(first.verdict, QStringLiteral("FAIL"));
    ASSERT_TRUE(first.settings && first.expected);
    EXPECT_EQ(first.settings->upper, 125);
    EXPECT_EQ(first.expected->value, 50);
    EXPECT_EQ(first.expected->tolerance, 1);
    ASSERT_EQ(first.samples.size(), 3u);
    EXPECT_EQ(first.samples[0], 62.5);
    // CH3 is the open channel: each of its three samples is NaN, and each has the fault text the
    // earlier record used for an open channel.
    const RecordChannel& open = record.channels[2];
    ASSERT_EQ(open.samples.size(), 3u);
    EXPECT_TRUE(std::isnan(open.samples[0]));
    EXPECT_EQ(open.faults.at(0), QStringLiteral("开路"));
    EXPECT_EQ(open.faults.size(), 3u);
    ASSERT_FALSE(open.checks.empty());
    // At least one failed check must carry that same fault text in its detail, so the open state
    // survives as a check and not only as samples.
    EXPECT_TRUE(std::any_of(open.checks.begin(), open.checks.end(), [](const RecordCheck& check) {
        return !check.passed && check.detail.contains(QStringLiteral("开路"));
    }));
    // CH4 had no expected reference, and reading it must leave the optional empty rather than
    // filling in a default of zero.
    EXPECT_FALSE(record.channels[3].expected);
}

// What a record holds comes out again as it went in, key for key and value for value.
TEST(Record, JsonReadAndWrittenAgainIsTheSame)
{
    // A run whose configuration was never read back and which stopped partway, so its record lacks
    // the parts a completed run would have.
    RecordFixture::ModuleRun unread;
    unread.configRead = false;
    unread.result = QStringLiteral("STOPPED");
    unread.written = QJsonArray{"CH1 upper_limit_tenths: 1000 -> 1250"};
    unread.problems = QJsonArray{"the configuration could not be read back"};
    RecordFixture::ModuleRun failing = RecordFixture::Module(815, "2026-12-14T02:00:00.000Z", 12, "FAIL");
    // Puts a fault among the failing module's samples, so the round trip has to keep a fault in
    // the middle of the sample list.
    failing.spikeAt = 4;
    CommissioningRecord withUnknown = RecordFixture::Record(failing);
    // One unknown-result write holds the field name, the register and the value asked, in the JSON
    // field order that the next test shows.
    withUnknown.unknown = {{"CH1 upper_limit_tenths", 0x0050, 1250}};
    CommissioningRecord sharingItsId = RecordFixture::Record(RecordFixture::ModuleRun{});
    sharingItsId.host = QStringLiteral("bench-1");
    // Two stations held before. The second has an empty host and time, like a table row from
    // before hosts were kept, and those empty strings must also survive the round trip.
    sharingItsId.sharedId = SharedId{{{11, "bench-2", "2026-12-01T08:00:00.000Z"}, {14, "", ""}}, true};
    const struct {
        const char* name;
        std::function<QJsonObject()> json;
    } cases[] = {
        {"an earlier record", [] { return JsonOfFile(EarlierRecord); }},
        {"a configuration never read back", [&] { return RecordToJson(RecordFixture::Record(unread)); }},
        {"a failed channel with a fault among its samples", [&] { return RecordToJson(RecordFixture::Record(failing)); }},
        {"a write of unknown result", [&] { return RecordToJson(withUnknown); }},
        {"a module whose ID held stations before it", [&] { return RecordToJson(sharingItsId); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its JSON lazily, so the closure sees the records as they were changed
        // above.
        const QJsonObject json = c.json();
        ASSERT_FALSE(json.isEmpty());
        const std::optional<CommissioningRecord> record = RecordFromJson(json);
        ASSERT_TRUE(record);
        // The comparison is between the JSON that went in and the JSON written from the parsed
        // record, so any field dropped or changed by either direction shows up. On failure the
        // JSON written is printed.
        EXPECT_EQ(RecordToJson(*record), json)
            << QJsonDocument(RecordToJson(*record)).toJson().toStdString();
    }
}

// A write whose result is unknown is data a script reads: the field, its register, the value
// asked; a record from before such writes were kept has none.
TEST(Record, AWriteOfUnknownResultIsKeptAsData)
{
    CommissioningRecord record = RecordFixture::Record(RecordFixture::ModuleRun{});
    record.unknown = {{"station", 0x001E, 250}};
    // The JSON holds the write as an array of objects, one for each write.
    const QJsonArray unknown = RecordToJson(record)["unknown"].toArray();
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(unknown[0].toObject(), (QJsonObject{{"field", "station"}, {"register", 0x001E}, {"asked", 250}}));
    const RecordFile earlier = ReadRecord(EarlierRecord);
    ASSERT_TRUE(earlier.record);
    EXPECT_TRUE(earlier.record->unknown.empty());
    // An empty list of unknown writes is left out of the JSON rather than written as an empty
    // array, so earlier records are written again unchanged.
    EXPECT_FALSE(RecordToJson(*earlier.record).contains("unknown"));
}

// The computer a module was commissioned on, and the stations its ID held before, are data a
// script reads; a record from before they were kept has neither, and is written again without.
TEST(Record, TheHostAndASharedIdAreKeptAsData)
{
    CommissioningRecord record = RecordFixture::Record(RecordFixture::ModuleRun{});
    record.host = QStringLiteral("bench-1");
    record.sharedId = SharedId{{{11, "bench-2", "2026-12-01T08:00:00.000Z"}}, false};
    const QJsonObject json = RecordToJson(record);
    EXPECT_EQ(json["host"].toString(), QStringLiteral("bench-1"));
    // shared_id holds an array of held stations, each with its station, host and time, together
    // with the new_module flag.
    EXPECT_EQ(json["shared_id"].toObject(),
              (QJsonObject{{"held", QJsonArray{QJsonObject{
                                        {"station", 11}, {"host", "bench-2"}, {"time", "2026-12-01T08:00:00.000Z"}}}},
                           {"new_module", false}}));
    const RecordFile earlier = ReadRecord(EarlierRecord);
    ASSERT_TRUE(earlier.record);
    EXPECT_TRUE(earlier.record->host.isEmpty());
    EXPECT_FALSE(earlier.record->sharedId);
    // An empty host and an absent shared ID are both left out, as with the unknown writes.
    EXPECT_FALSE(RecordToJson(*earlier.record).contains("host"));
    EXPECT_FALSE(RecordToJson(*earlier.record).contains("shared_id"));
}

TEST(Record, JsonOfAnotherKindIsNoRecord)
{
    // The after object of a record is a module configuration, valid JSON that nonetheless must not
    // parse as a record.
    QJsonObject configuration = JsonOfFile(EarlierRecord)["after"].toObject();
    ASSERT_FALSE(configuration.isEmpty());
    EXPECT_FALSE(RecordFromJson(configuration));
    EXPECT_FALSE(RecordFromJson(QJsonObject{}));
}
