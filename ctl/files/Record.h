#pragma once

#include "ctl/module/Commission.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace Vk35Ctl {

struct RecordCheck {
    QString check;
    bool passed = false;
    QString detail;
};

struct RecordChannel {
    int channel = 0;  // 1 to 8
    QString verdict;  // PASS, FAIL or DISABLED
    std::optional<ChannelSettings> settings;  // nothing when the configuration was not read back
    std::optional<Expectation> expected;
    // Every sample's value, NaN where the module gave a fault instead, whose text ("开路") is
    // in `faults`: a long run takes millions of samples, a double each.
    std::vector<double> samples;
    std::map<std::size_t, QString> faults;  // by the sample's place
    std::vector<RecordCheck> checks;
};

// A station a module ID held when a module with that ID came to be commissioned, and where
// and when it was handed out.
struct HeldStation {
    int station = 0;
    QString host;  // the computer that handed it out; empty in a table written before hosts were kept
    QString time;  // UTC, ISO 8601, of the table's last row for it
};

// A module whose ID already held a station handed out on another computer, or that was told
// to be another module with an ID that holds one (random 16-bit IDs are shared now and then).
struct SharedId {
    std::vector<HeldStation> held;  // the stations the ID held before this module
    bool newModule = false;         // given a station of its own, the others left to their modules
};

// The record of one module's commissioning, every field of its JSON file.
struct CommissioningRecord {
    int id = 0;
    QString time;  // UTC, ISO 8601
    QString operatorName;
    QString port;  // "COM3"
    QString device;
    QString host;  // the computer it was commissioned on
    QString lineBefore;  // "9600 8 N 1", where the module was found
    int stationBefore = 0;
    QString line;  // where it answered at the end
    int station = 0;
    // In the saved configuration's own format; nothing when it could not be read.
    std::optional<QJsonObject> before;
    std::optional<QJsonObject> after;
    QStringList written;  // "CH3 upper_limit_tenths: 1000 -> 1250"
    std::vector<UnknownWrite> unknown;  // written, but neither the echo nor a read-back came
    QStringList problems;    // in English, whatever the run's language
    QStringList problemIds;  // each problem's stable id, for scripts: "recover.not_heard"
    int retries = 0;
    int echoes = 0;
    int samplesAsked = 0;
    std::vector<RecordChannel> channels;
    QStringList failedChannels;  // "CH3"
    QString result;              // PASS, FAIL or STOPPED
    std::optional<SharedId> sharedId;
};

// Who commissioned, where and when: the part of a record the module does not tell.
struct RecordContext {
    QString time;  // UTC, ISO 8601
    QString operatorName;
    QString port;  // "COM3"
    QString device;
    QString host;  // this computer's name
};

CommissioningRecord MakeRecord(const CommissionOutcome& outcome, const CommissionRequest& request,
                               const RecordContext& context);

QString ResultText(ModuleResult result);

// The value a write of unknown result asked for, as a saved configuration holds it: 1250
// (tenths), "NONE", 9600; a register no field knows, as its number.
QString AskedText(const UnknownWrite& write);

QJsonObject RecordToJson(const CommissioningRecord& record);

// Nothing when `json` is no commissioning record. A field the JSON lacks, or holds as
// another type, reads as empty or 0, as the first records' readers took them.
std::optional<CommissioningRecord> RecordFromJson(const QJsonObject& json);

}  // namespace Vk35Ctl
