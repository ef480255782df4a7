#include "ctl/files/RecordIndex.h"

#include "ctl/files/Records.h"
#include "ctl/text/Tr.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace Vk35Ctl {

namespace {

std::string Size(std::uint64_t bytes)
{
    constexpr std::uint64_t MiB = 1024 * 1024;
    if (bytes < 10 * MiB)
        return std::to_string((bytes + 1023) / 1024) + " KiB";
    return std::to_string((bytes + MiB - 1) / MiB) + " MiB";
}

IndexedRecord Entry(const CommissioningRecord& record, const QString& file)
{
    return {record.id,           record.station, record.time,           record.result,
            record.operatorName, record.line,    record.failedChannels, file};
}

}  // namespace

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
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
            && static_cast<std::size_t>(status.st_size) <= LargestRecordBytes)
            bytes += static_cast<std::uint64_t>(status.st_size);
        files.push_back(path);
    }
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
    if (!time.isValid())
        return utc;
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "))
           + QStringLiteral("%1%2:%3")
                 .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace Vk35Ctl
