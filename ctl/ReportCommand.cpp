#include "ctl/Commands.h"

#include "ctl/ExitCodes.h"
#include "ctl/Records.h"
#include "ctl/RegularFile.h"
#include "ctl/ReportHtml.h"

#include <QFileInfo>
#include <QJsonDocument>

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
        if (const std::string why = WriteWholeFile(QString::fromStdString(run.Value("-o")), ReportHtml(loaded.records));
            !why.empty()) {
            context.err << "vk35ctl: " << why << "\n";
            return ExitCode::Usage;
        }
        context.err << "vk35ctl: " << loaded.records.size() << " records in " << run.Value("-o") << "\n";
    }
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
