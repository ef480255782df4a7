/*
 * Builds the report's index of a records folder, and cuts every text the report takes to a bounded
 * length. IndexRecords counts the *.json files and their bytes, refuses a folder beyond the
 * limits, then reads each file once and keeps a small IndexedRecord or a LeftOut entry.
 * LoadIndexed later reads one record again for the page and cuts its texts as Entry cut them, so
 * the two can be compared. LocalTimeText shows a record's UTC time in local time with its offset.
 */
#include "ctl/files/RecordIndex.h"

#include "ctl/files/Records.h"
#include "ctl/text/Tr.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace Vk35Ctl {

namespace {

// Under 10 MiB the size is shown in KiB rounded up, else in MiB rounded up: 1500 bytes gives "2
// KiB", and 512 MiB gives "512 MiB".
std::string Size(std::uint64_t bytes)
{
    constexpr std::uint64_t MiB = 1024 * 1024;
    if (bytes < 10 * MiB)
        return std::to_string((bytes + 1023) / 1024) + " KiB";
    return std::to_string((bytes + MiB - 1) / MiB) + " MiB";
}

// Keeps at most LongestIndexList entries, each cut; 20 entries become 16 and a marker "… [20 in
// all]".
QStringList ReportList(const QStringList& list)
{
    QStringList kept;
    for (const QString& entry : list.first(std::min(list.size(), LongestIndexList)))
        kept.append(ReportText(entry));
    if (list.size() > LongestIndexList)
        kept.append(QStringLiteral("… [%1 in all]").arg(list.size()));
    return kept;
}

// Every text is cut here, so an entry stays small whatever the record holds, and LoadIndexed must
// cut before it compares.
IndexedRecord Entry(const CommissioningRecord& record, const QString& file)
{
    return {record.id,
            record.station,
            ReportText(record.time),
            ReportText(record.result),
            ReportText(record.operatorName),
            ReportText(record.line),
            ReportList(record.failedChannels),
            file};
}

void CutTexts(QStringList& list)
{
    for (QString& text : list)
        text = ReportText(text);
}

// Walks arrays and objects recursively, cutting each string and each object key; numbers, booleans
// and null pass unchanged.
QJsonValue CutTexts(const QJsonValue& value)
{
    if (value.isString())
        return ReportText(value.toString());
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& entry : value.toArray())
            array.append(CutTexts(entry));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object;
        const QJsonObject whole = value.toObject();
        for (auto it = whole.begin(); it != whole.end(); ++it)
            object.insert(ReportText(it.key()), CutTexts(it.value()));
        return object;
    }
    return value;
}

// Each text of the record as the report holds it, the long ones let go before the page is made.
void CutTexts(CommissioningRecord& record)
{
    for (QString* text : {&record.time, &record.operatorName, &record.port, &record.device, &record.lineBefore,
                          &record.line, &record.result})
        *text = ReportText(*text);
    for (QStringList* list : {&record.written, &record.problems, &record.problemIds, &record.failedChannels})
        CutTexts(*list);
    for (UnknownWrite& write : record.unknown)
        write.field = ReportText(QString::fromStdString(write.field)).toStdString();
    for (std::optional<QJsonObject>* config : {&record.before, &record.after})
        if (*config)
            **config = CutTexts(**config).toObject();
    for (RecordChannel& channel : record.channels) {
        channel.verdict = ReportText(channel.verdict);
        for (auto& [place, fault] : channel.faults)
            fault = ReportText(fault);
        for (RecordCheck& check : channel.checks) {
            check.check = ReportText(check.check);
            check.detail = ReportText(check.detail);
        }
    }
}

}  // namespace

// A 1500-character text becomes its first 1000 characters followed by "… [1500 characters in
// all]".
QString ReportText(const QString& text)
{
    if (text.size() <= LongestReportText)
        return text;
    return text.first(LongestReportText) + QStringLiteral("… [%1 characters in all]").arg(text.size());
}

std::optional<CommissioningRecord> LoadIndexed(const IndexedRecord& entry, std::string& why)
{
    RecordFile read = ReadRecord(entry.file);
    if (read.record) {
        // The record is cut before the comparison because the entry's time was cut too; an uncut
        // long time would never match.
        CutTexts(*read.record);
        // The same id and time mean the file still holds the record that was indexed; otherwise it
        // was replaced since.
        if (read.record->id == entry.id && read.record->time == entry.time)
            return std::move(read.record);
    }
    // Says the file changed when it reads as another record, and gives the read error when it does
    // not read at all.
    why = Tr("report", "%1 while the report was written; run it again")
              .arg(read.record ? Tr("report", "%1: changed").arg(entry.file).str() : read.error.shown);
    return std::nullopt;
}

RecordIndex IndexRecords(const QString& dir, const IndexLimits& limits)
{
    RecordIndex index;
    // Files, links and FIFOs alike: whatever is named as a record is read or named as left out.
    std::vector<QString> files;
    std::uint64_t bytes = 0;
    QDirIterator it(dir, {QStringLiteral("*.json")}, QDir::Files | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        // Only regular files no larger than LargestRecordBytes add to the byte count; other files
        // still count toward the number, and ReadRecord names them as left out.
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
            && static_cast<std::size_t>(status.st_size) <= LargestRecordBytes)
            bytes += static_cast<std::uint64_t>(status.st_size);
        files.push_back(path);
    }
    // The refusal comes before any file is read, so an oversized folder costs only the directory
    // walk.
    if (files.size() > limits.records || bytes > limits.bytes) {
        index.refusal = Tr("report", "%1 holds %2 records, %3 in all; a report takes at most %4 records and %5: move "
                             "older records into a folder of their own")
                            .arg(dir)
                            .arg(files.size())
                            .arg(Size(bytes))
                            .arg(limits.records)
                            .arg(Size(limits.bytes));
        return index;
    }
    // Sorting by path first, then stable sorting by time, keeps records of equal time in path
    // order, so the same folder always indexes the same way.
    std::sort(files.begin(), files.end());
    for (const QString& path : files) {
        const RecordFile read = ReadRecord(path);
        if (read.record)
            index.records.push_back(Entry(*read.record, path));
        else
            index.leftOut.push_back({path, read.error, read.foreign});
    }
    std::stable_sort(index.records.begin(), index.records.end(),
                     [](const IndexedRecord& a, const IndexedRecord& b) { return a.time < b.time; });
    return index;
}

QString LocalTimeText(const QString& utc)
{
    const QDateTime time = QDateTime::fromString(utc, Qt::ISODateWithMs);
    // A text that is not an ISO 8601 time is returned unchanged.
    if (!time.isValid())
        return utc;
    const QDateTime local = time.toLocalTime();
    // The offset is in seconds: 28800 gives 480 minutes and "+08:00", and -19800 gives 330 minutes
    // and "-05:30".
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "))
           + QStringLiteral("%1%2:%3")
                 .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace Vk35Ctl
