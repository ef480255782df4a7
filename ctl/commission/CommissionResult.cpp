#include "ctl/commission/CommissionResult.h"

#include "ctl/commission/ModuleProgress.h"
#include "ctl/files/ShownVerdict.h"
#include "ctl/text/Tr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace Vk35Ctl {

namespace {

QJsonArray ReasonsJson(const std::vector<Reason>& reasons)
{
    QJsonArray list;
    for (const Reason& reason : reasons)
        list.append(QJsonObject{{"id", QString::fromStdString(reason.id)},
                                {"step", QString::fromStdString(reason.step)},
                                {"what", QString::fromStdString(reason.what)},
                                {"next", QString::fromStdString(reason.next)},
                                {"communication", reason.communication}});
    return list;
}

}  // namespace

std::string ReasonLine(const Reason& reason)
{
    return Tr("commission", "%1: %2; next: %3").arg(StepName(reason.step)).arg(reason.shownWhat).arg(reason.shownNext);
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
                           {"problem_ids", QJsonArray::fromStringList(record.problemIds)},
                           {"reasons", ReasonsJson(reasons)},
                           {"record", written.path}};
        out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        return;
    }
    out << Tr("commission", "%1 ID %2 station %3 at %4").arg(ShownVerdict(record.result)).arg(record.id).arg(record.station).arg(record.line);
    if (!record.failedChannels.isEmpty())
        out << Tr("commission", ", failed: %1").arg(record.failedChannels.join(QLatin1Char(' ')));
    if (!written.path.isEmpty())
        out << Tr("commission", ", record %1").arg(written.path);
    out << "\n";
    for (const Reason& reason : reasons)
        out << "  " << ReasonLine(reason) << "\n";
    out << std::flush;
}

}  // namespace Vk35Ctl
