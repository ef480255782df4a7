#pragma once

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

// Reads every *.json file of `dir` once, one at a time, and keeps its index entry. A folder
// with more files or bytes than `limits` is refused before any file is read.
RecordIndex IndexRecords(const QString& dir, const IndexLimits& limits = ReportLimits);

// "2026-12-14 09:02:03 +08:00": a record's UTC time in the local time zone, with its offset;
// a time that is not ISO 8601 as it stands.
QString LocalTimeText(const QString& utc);

}  // namespace Vk35Ctl
