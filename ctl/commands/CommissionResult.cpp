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
    return reason.step + ": " + reason.what + "; next: " + reason.next;
}

void PrintResult(const QJsonObject& record, const std::vector<Reason>& reasons, const WrittenRecord& written,
                 bool json, std::ostream& out)
{
    if (json) {
        QJsonObject result{{"id", record["id"]},           {"station", record["station"]},
                           {"line", record["line"]},       {"result", record["result"]},
                           {"failed_channels", record["failed_channels"]}, {"problems", record["problems"]},
                           {"reasons", ReasonsJson(reasons)}, {"record", written.path}};
        out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        return;
    }
    QStringList failed;
    for (const QJsonValue& ch : record["failed_channels"].toArray())
        failed << ch.toString();
    out << record["result"].toString().toStdString() << " ID " << record["id"].toInt() << " station "
        << record["station"].toInt() << " at " << record["line"].toString().toStdString();
    if (!failed.isEmpty())
        out << ", failed: " << failed.join(QLatin1Char(' ')).toStdString();
    out << (written.path.isEmpty() ? std::string() : ", record " + written.path.toStdString()) << "\n";
    for (const Reason& reason : reasons)
        out << "  " << ReasonLine(reason) << "\n";
    out << std::flush;
}

}  // namespace Vk35Ctl
