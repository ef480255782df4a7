/*
 * Builds the report's views of an index. ModulesOf groups records into one history per module ID,
 * StationsOf works out from those histories which module holds each station and which others
 * conflict, and SummaryJson turns the index and both views into JSON. Histories and holders point
 * into the index's records vector, so the index must outlive them and stay unchanged while they
 * are in use.
 */
#include "ctl/files/ReportSummary.h"

#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <map>

namespace Vk35Ctl {

namespace {

const QString Pass = QStringLiteral("PASS");

// The file field carries only the file name; QFileInfo drops the directory part.
QJsonObject RecordJson(const IndexedRecord& record)
{
    return QJsonObject{{"id", record.id},
                       {"time", record.time},
                       {"station", record.station},
                       {"line", record.line},
                       {"result", record.result},
                       {"failed_channels", QJsonArray::fromStringList(record.failedChannels)},
                       {"file", QFileInfo(record.file).fileName()}};
}

}  // namespace

std::vector<ModuleHistory> ModulesOf(const RecordIndex& index)
{
    // The ordered map yields histories by ascending ID before the sort below. Each module's
    // records keep the index's order, so Latest() is the one that comes last in the index.
    std::map<int, ModuleHistory> byId;
    for (const IndexedRecord& record : index.records) {
        ModuleHistory& module = byId[record.id];
        module.id = record.id;
        module.records.push_back(&record);
    }
    std::vector<ModuleHistory> modules;
    for (auto& [id, module] : byId)
        modules.push_back(std::move(module));
    // The sort is stable, so modules naming the same station stay in ascending ID order. Every
    // history holds at least one record, so Latest() always has one to give.
    std::stable_sort(modules.begin(), modules.end(), [](const ModuleHistory& a, const ModuleHistory& b) {
        return a.Latest().station < b.Latest().station;
    });
    return modules;
}

std::vector<StationHolder> StationsOf(const std::vector<ModuleHistory>& modules)
{
    std::map<int, std::vector<const ModuleHistory*>> claims;
    std::map<const ModuleHistory*, const IndexedRecord*> lastPass;
    for (const ModuleHistory& module : modules) {
        // Searching from the back finds the module's last PASS. A module that never passed claims
        // no station, even if its latest record names one.
        const auto pass = std::find_if(module.records.rbegin(), module.records.rend(),
                                       [](const IndexedRecord* record) { return record->result == Pass; });
        if (pass == module.records.rend())
            continue;
        lastPass[&module] = *pass;
        claims[(*pass)->station].push_back(&module);
    }
    std::vector<StationHolder> stations;
    for (auto& [station, claimants] : claims) {
        // Newest PASS comes first, and equal times keep their order. Example: modules 7 and 9 last
        // passed at station 3, with 7 earlier than 9. Module 9 then holds the station and 7's PASS
        // is its conflict.
        std::stable_sort(claimants.begin(), claimants.end(), [&](const ModuleHistory* a, const ModuleHistory* b) {
            return lastPass[a]->time > lastPass[b]->time;
        });
        StationHolder holder{station, lastPass[claimants.front()], nullptr, {}};
        // latest stays null when the holder's PASS is also its latest record.
        if (&claimants.front()->Latest() != holder.pass)
            holder.latest = &claimants.front()->Latest();
        for (auto other = claimants.begin() + 1; other != claimants.end(); ++other)
            holder.conflicts.push_back(lastPass[*other]);
        stations.push_back(std::move(holder));
    }
    return stations;
}

QJsonObject SummaryJson(const RecordIndex& index)
{
    int passed = 0;
    QStringList operators;
    QJsonArray records;
    for (const IndexedRecord& record : index.records) {
        // The bool adds one per PASS. failed below counts every other record, STOPPED and DISABLED
        // included.
        passed += record.result == Pass;
        if (!operators.contains(record.operatorName))
            operators << record.operatorName;
        records.append(RecordJson(record));
    }
    const std::vector<ModuleHistory> modules = ModulesOf(index);
    QJsonArray byId;
    for (const ModuleHistory& module : modules) {
        QJsonArray history;
        for (const IndexedRecord* record : module.records)
            history.append(RecordJson(*record));
        const IndexedRecord& latest = module.Latest();
        byId.append(QJsonObject{{"id", module.id},
                                {"result", latest.result},
                                {"time", latest.time},
                                {"station", latest.station},
                                {"history", history}});
    }
    QJsonArray stations;
    for (const StationHolder& holder : StationsOf(modules)) {
        QJsonArray conflicts;
        for (const IndexedRecord* other : holder.conflicts)
            conflicts.append(other->id);
        stations.append(QJsonObject{{"station", holder.station},
                                    {"id", holder.pass->id},
                                    {"time", holder.pass->time},
                                    {"conflicts", conflicts}});
    }
    QJsonArray leftOut;
    for (const LeftOut& file : index.leftOut)
        leftOut.append(QJsonObject{{"file", file.file}, {"why", QString::fromStdString(file.why.english)}});
    // modules and failed count records, not distinct IDs. first and last are the times of the
    // index's first and last records, and are null for an empty index.
    const int count = static_cast<int>(index.records.size());
    return QJsonObject{
        {"modules", count},
        {"passed", passed},
        {"failed", count - passed},
        {"first", index.records.empty() ? QJsonValue() : index.records.front().time},
        {"last", index.records.empty() ? QJsonValue() : index.records.back().time},
        {"operators", QJsonArray::fromStringList(operators)},
        {"records", records},
        {"by_id", byId},
        {"stations", stations},
        {"left_out", leftOut},
    };
}

}  // namespace Vk35Ctl
