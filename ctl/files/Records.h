#pragma once

#include "ctl/files/Record.h"
#include "ctl/text/Said.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

// The stations one module ID holds: more than one only where modules share the ID.
struct IdStations {
    std::vector<HeldStation> held;
    std::size_t last = 0;  // the one the ID's last row names

    // The station of the module that answers at `answersAt`: that one when the ID holds it,
    // else the one its last row names.
    const HeldStation& Of(std::optional<int> answersAt) const;
};

// The stations dir/commissioning.csv hands out, by module ID: the station of an ID's last
// row, whatever that row's result, and any other a module sharing the ID was given. `error`
// says why the table could not be read.
struct StationTable {
    std::map<std::uint16_t, IdStations> byId;
    std::string error;
};
StationTable ReadStationTable(const QString& dir);

// What a bench asks of the table for one module.
struct StationClaim {
    std::uint16_t id = 0;
    int from = 1;      // the first station a module may be given
    int highest = 247;
    bool reuse = true;  // keep the station the ID holds; --station gives it up
    // Another module with an ID that holds a station: it gets one of its own, and the ID's
    // other stations stay with their modules.
    bool newModule = false;
    std::optional<int> answersAt;  // where the module answers now, telling apart modules of one ID
};

struct Reservation {
    std::optional<int> station;
    std::string error;                    // why none
    std::vector<HeldStation> heldBefore;  // every station the ID held before
    // The one of them taken as this module's; nothing for a new module.
    std::optional<HeldStation> sameModule;
};

// Chooses the station of module `claim.id`: the one it holds already when `reuse`, else the
// first from `from` up to `highest` that no other module holds. Reserves it with a RESERVED
// row in dir/commissioning.csv, naming this computer, under an advisory lock on
// dir/commissioning.lock, so two benches on one folder never hand out one station.
Reservation ReserveStation(const QString& dir, const StationClaim& claim, const RecordContext& context);

// The last station a bench counts up to from `first`: 247, the last the Modbus standard gives
// a device, unless the template starts beyond it, in the stations the standard reserves but
// the module takes; then to 255, the module's last.
int LastStationFrom(int first);

// Appends the record's row to dir/commissioning.csv (time, ID, the station it holds, rate,
// result, failed channels, record file, operator, port, reason, host), under the same lock.
// Empty, or why not, naming the file.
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
