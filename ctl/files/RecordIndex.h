#pragma once

#include "ctl/files/Record.h"
#include "ctl/text/Said.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vk35Ctl {

// What the report needs of a record without holding it: a few hundred bytes, however many
// samples the record keeps.
struct IndexedRecord {
    int id = 0;
    int station = 0;
    QString time;  // UTC, ISO 8601, as the record says
    QString result;
    QString operatorName;
    QString line;
    QStringList failedChannels;
    QString file;
};

struct LeftOut {
    QString file;
    Said why;
    bool foreign = false;  // sound JSON of another kind, not a record that was lost
};

// The most one report takes: the page is written one record at a time, but the index and the
// time it takes grow with the folder.
struct IndexLimits {
    std::size_t records;
    std::uint64_t bytes;
};
inline constexpr IndexLimits ReportLimits{20000, std::uint64_t{512} << 20};

struct RecordIndex {
    std::vector<IndexedRecord> records;  // by time
    std::vector<LeftOut> leftOut;        // *.json files that are not records, with why
    std::string refusal;                 // beyond the limits: both figures of the folder and the limits
};

// The most characters of one text from a record that the report holds, and the most entries
// of a list in its index: a longer one (a field filled with a whole file) is cut there and
// marked, so the report's memory stays bounded whatever the records hold.
inline constexpr qsizetype LongestReportText = 1000;
inline constexpr qsizetype LongestIndexList = 16;

// `text` as the report holds it: at most LongestReportText characters, and when cut, marked
// with how long it was.
QString ReportText(const QString& text);

// The record behind an index entry, read again with its texts cut as the index cut them;
// nothing, with why, when it cannot be read or is no longer the record the index saw.
std::optional<CommissioningRecord> LoadIndexed(const IndexedRecord& entry, std::string& why);

// Reads every *.json file of `dir` once, one at a time, and keeps its index entry. A folder
// with more files or bytes than `limits` is refused before any file is read.
RecordIndex IndexRecords(const QString& dir, const IndexLimits& limits = ReportLimits);

// "2026-12-14 09:02:03 +08:00": a record's UTC time in the local time zone, with its offset;
// a time that is not ISO 8601 as it stands.
QString LocalTimeText(const QString& utc);

}  // namespace Vk35Ctl
