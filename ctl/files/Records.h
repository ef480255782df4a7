#pragma once

#include "ctl/files/Record.h"
#include "ctl/text/Said.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Vk35Ctl {

struct WrittenRecord {
    QString path;       // empty when not written
    std::string error;  // why not
};

// Empty when a commissioning can keep its result in `dir`: the folder is there or can be
// made, a record of `samples` samples per channel can be written into it (tried for real, and
// removed), and commissioning.csv, if there, is a regular file that can be read. Else why not.
std::string RecordsFolderProblem(const QString& dir, int samples);

// Writes the record into `dir` as a new file named by the module's ID and the time,
// whole or not at all, with the user's umask; an existing file is never replaced (the name
// gets a number instead).
WrittenRecord WriteRecord(const QString& dir, const CommissioningRecord& record);

// The stations dir/commissioning.csv hands out: by module ID, the station of its last row,
// whatever that row's result. `error` says why the table could not be read.
struct StationTable {
    std::map<std::uint16_t, int> byId;
    std::string error;
};
StationTable ReadStationTable(const QString& dir);

struct Reservation {
    std::optional<int> station;
    std::string error;  // why none
};

// Chooses the station of module `id`: the one it holds already when `reuse`, else the first
// from `from` up to `highest` that no other module holds. Reserves it with a RESERVED row in
// dir/commissioning.csv, under an advisory lock on dir/commissioning.lock, so two benches on
// one folder never hand out one station.
Reservation ReserveStation(const QString& dir, std::uint16_t id, int from, int highest, bool reuse,
                           const RecordContext& context);

// The last station a bench counts up to from `first`: 247, the last the Modbus standard gives
// a device, unless the template starts beyond it, in the stations the standard reserves but
// the module takes; then to 255, the module's last.
int LastStationFrom(int first);

// Appends the record's row to dir/commissioning.csv (time, ID, the station it holds, rate,
// result, failed channels, record file, operator, port, reason), under the same lock. Empty,
// or why not, naming the file.
std::string AppendRecordRow(const QString& dir, const CommissioningRecord& record, const QString& recordPath,
                            int station);

// The most a record may be: a long sampling run's every value fits.
inline constexpr std::size_t LargestRecordBytes = 8 * 1024 * 1024;

// One file read as a record.
struct RecordFile {
    std::optional<CommissioningRecord> record;  // nothing when the file is not a record
    Said error;                                 // why not, naming the file
    bool foreign = false;                       // sound JSON of another kind: no record was lost in it
};

// The record in `path`, a regular file of at most LargestRecordBytes, UTF-8 JSON in the
// record's format.
RecordFile ReadRecord(const QString& path);

}  // namespace Vk35Ctl
