#pragma once

#include "ctl/files/Record.h"
#include "ctl/files/RecordIndex.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace Vk35Ctl {

// The record behind an index entry, read again for its module's section; nothing, with why,
// when it cannot be read or is no longer the record the index saw.
using RecordLoader = std::function<std::optional<CommissioningRecord>(const IndexedRecord& entry, std::string& why)>;

// Takes the next piece of the page; false when it could not.
using PageSink = std::function<bool(const QByteArray& piece)>;

// One self-contained page for the indexed records, written piece by piece into `sink`: a
// summary from the index (who serves which station, one row per module with its history,
// the files left out), then a printable page per module from its latest record, loaded one
// at a time. It needs nothing beyond itself, so it opens offline; every text from a record
// is escaped. `made` is when and where the page was made, for its heading. Empty when the page
// is whole, else why not: what the sink holds then is a part and must not be kept.
std::string WriteReportPage(const RecordIndex& index, const QString& made, const RecordLoader& load,
                            const PageSink& sink);

}  // namespace Vk35Ctl
