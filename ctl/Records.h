#pragma once

#include "ctl/Commission.h"

#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>

namespace Vk35Ctl {

// Who commissioned, where and when: the part of a record the module does not tell.
struct RecordContext {
    QString time;  // UTC, ISO 8601
    QString operatorName;
    QString port;  // "COM3"
    QString device;
};

// The record of one module's commissioning, as its JSON file holds it.
QJsonObject MakeRecord(const CommissionOutcome& outcome, const CommissionRequest& request,
                       const RecordContext& context);

QString ResultText(ModuleResult result);

struct WrittenRecord {
    QString path;       // empty when not written
    std::string error;  // why not
};

// Writes the record into `dir` as a new file named by the module's ID and the time,
// whole or not at all; an existing file is never replaced (the name gets a number instead).
WrittenRecord WriteRecord(const QString& dir, const QJsonObject& record);

// Appends the record's row to dir/commissioning.csv (time, ID, station, rate, result,
// failed channels, record file), with the header when the file is new. Empty, or why not.
std::string AppendRecordRow(const QString& dir, const QJsonObject& record, const QString& recordPath);

// The most a record may be: a long sampling run's every value fits.
inline constexpr std::size_t LargestRecordBytes = 8 * 1024 * 1024;

// One file read as a record.
struct RecordFile {
    std::optional<QJsonObject> record;  // nothing when the file is not a record
    std::string error;                  // why not, naming the file
    bool foreign = false;               // sound JSON of another kind: no record was lost in it
};

// The record in `path`, a regular file of at most LargestRecordBytes, UTF-8 JSON in the
// record's format.
RecordFile ReadRecord(const QString& path);

}  // namespace Vk35Ctl
