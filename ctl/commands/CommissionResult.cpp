/*
 * Reports one commissioned module either as a single compact JSON object or as a text line
 * followed by one indented line per reason. Both forms take the same record, reasons and written
 * path, and ReasonLine is the text form of a reason.
 */
#include "ctl/commands/CommissionResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace Vk35Ctl {

namespace {

QJsonArray ReasonsJson(const std::vector<Reason>& reasons)
{
    QJsonArray list;
    for (const Reason& reason : reasons)
        list.append(QJsonObject{{"step", QString::fromStdString(reason.step)},
                                {"what", QString::fromStdString(reason.what)},
                                {"next", QString::fromStdString(reason.next)},
                                {"communication", reason.communication}});
    return list;
}

}  // namespace

std::string ReasonLine(const Reason& reason)
{
    // Step "write", what "no reply" and next "check wiring" give "write: no reply; next: check
    // wiring".
    return reason.step + ": " + reason.what + "; next: " + reason.next;
}

void PrintResult(const CommissioningRecord& record, const std::vector<Reason>& reasons, const WrittenRecord& written,
                 bool json, std::ostream& out)
{
    if (json) {
        QJsonObject result{{"id", record.id},
                           {"station", record.station},
                           {"line", record.line},
                           {"result", record.result},
                           {"failed_channels", QJsonArray::fromStringList(record.failedChannels)},
                           {"problems", QJsonArray::fromStringList(record.problems)},
                           {"reasons", ReasonsJson(reasons)},
                           {"record", written.path}};
        // One object per line, flushed by endl, so each module's result can be read as soon as it
        // is printed.
        out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        return;
    }
    out << record.result.toStdString() << " ID " << record.id << " station " << record.station << " at "
        << record.line.toStdString();
    if (!record.failedChannels.isEmpty())
        out << ", failed: " << record.failedChannels.join(QLatin1Char(' ')).toStdString();
    // An empty record path leaves out the ", record" part, while the JSON form carries the path
    // even when it is empty.
    out << (written.path.isEmpty() ? std::string() : ", record " + written.path.toStdString()) << "\n";
    for (const Reason& reason : reasons)
        out << "  " << ReasonLine(reason) << "\n";
    out << std::flush;
}

}  // namespace Vk35Ctl
