#pragma once

#include "ctl/files/RecordIndex.h"

#include <QJsonObject>

#include <vector>

namespace Vk35Ctl {

// One module by its ID: every record of it, the latest last.
struct ModuleHistory {
    int id = 0;
    std::vector<const IndexedRecord*> records;

    const IndexedRecord& Latest() const { return *records.back(); }
};

// Every module of the index, by the station its latest record names, then by ID.
std::vector<ModuleHistory> ModulesOf(const RecordIndex& index);

// Who serves a station now: the module whose latest PASS put it there most recently. Any
// other module whose latest PASS names the same station answers there too: a conflict.
struct StationHolder {
    int station = 0;
    const IndexedRecord* pass = nullptr;  // the holder's PASS
    const IndexedRecord* latest = nullptr;  // the holder's latest record, when it came after that PASS
    std::vector<const IndexedRecord*> conflicts;
};

// By station.
std::vector<StationHolder> StationsOf(const std::vector<ModuleHistory>& modules);

// The records in brief, for scripts: the counts, every record, every module with its history,
// every station's holder, and the files left out.
QJsonObject SummaryJson(const RecordIndex& index);

}  // namespace Vk35Ctl
