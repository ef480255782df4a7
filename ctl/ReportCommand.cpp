#include "ctl/Commands.h"

#include "ctl/ExitCodes.h"
#include "ctl/Records.h"
#include "ctl/ReportHtml.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace Vk35Ctl {

int RunReport(const Invocation& run, Context& context)
{
    const QString dir = QString::fromStdString(run.operands[0]);
    if (!QFileInfo(dir).isDir()) {
        context.err << "vk35ctl: " << run.operands[0] << " is not a folder of records\n";
        return ExitCode::Usage;
    }
    const LoadedRecords loaded = LoadRecords(dir);
    for (const std::string& skipped : loaded.skipped)
        context.err << "vk35ctl: skipped " << skipped << "\n";
    if (run.Has("--json"))
        context.out << QJsonDocument(ReportSummary(loaded.records)).toJson(QJsonDocument::Indented).toStdString();
    if (run.Has("-o")) {
        QSaveFile file(QString::fromStdString(run.Value("-o")));
        const QByteArray html = ReportHtml(loaded.records);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(html) != html.size()
            || !file.commit()) {
            context.err << "vk35ctl: cannot write " << run.Value("-o") << ": " << file.errorString().toStdString()
                        << "\n";
            return ExitCode::Usage;
        }
        context.err << "vk35ctl: " << loaded.records.size() << " records in " << run.Value("-o") << "\n";
    }
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
