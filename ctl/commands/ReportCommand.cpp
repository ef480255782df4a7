/*
 * Builds an HTML report, and optionally a JSON summary, from a folder of records. IndexRecords
 * gathers the records: a refusal stops everything, and each file left out is named. --json prints
 * the summary on standard output. The page goes to --output or to report.html in the folder
 * through a WholeFileWriter. The exit status is Usage for a bad folder or a failed write, and
 * Differs when some record files could not be read.
 */
#include "ctl/commands/Commands.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/files/RecordIndex.h"
#include "ctl/files/Records.h"
#include "ctl/files/ReportHtml.h"
#include "ctl/files/ReportSummary.h"
#include "ctl/files/WholeFileWriter.h"
#include "ctl/text/Tr.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace Vk35Ctl {

namespace {

const QString DefaultPage = QStringLiteral("report.html");

}  // namespace

int RunReport(const Invocation& run, Context& context)
{
    const QString dir = QString::fromStdString(run.operands[0]);
    if (!QFileInfo(dir).isDir()) {
        context.err << "vk35ctl: " << Tr("report", "%1 is not a folder of records").arg(run.operands[0]) << "\n";
        return ExitCode::Usage;
    }
    const RecordIndex index = IndexRecords(dir);
    if (!index.refusal.empty()) {
        context.err << "vk35ctl: " << Tr("report", "%1; no report written").arg(index.refusal) << "\n";
        return ExitCode::Usage;
    }
    for (const LeftOut& file : index.leftOut)
        context.err << "vk35ctl: " << Tr("report", "left out %1").arg(file.why.shown) << "\n";
    if (run.Has(Json))
        context.out << QJsonDocument(SummaryJson(index)).toJson(QJsonDocument::Indented).toStdString();
    // --json alone is for scripts: the page only when asked for, or when nothing else is.
    const auto output = run.Value(OutputFile);
    if (output || !run.Has(Json)) {
        const QString page = output ? QString::fromStdString(*output) : QDir(dir).filePath(DefaultPage);
        WholeFileWriter writer(page);
        std::string why = writer.Open();
        if (why.empty()) {
            const QString made = Tr("report", "The records in %1, as they stood at %2.")
                                     .q()
                                     .arg(QDir(dir).absolutePath(),
                                          LocalTimeText(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)));
            // The page is written in pieces through the writer, and LoadIndexed loads each record
            // as the page needs it.
            why = WriteReportPage(index, made, LoadIndexed, [&](const QByteArray& piece) { return writer.Append(piece); });
            // A writer error takes precedence over the page's own reason, and Commit runs only
            // when neither failed, so a page is committed only when every piece was appended.
            why = !writer.Error().empty() ? writer.Error() : why.empty() ? writer.Commit() : why;
        }
        if (!why.empty()) {
            context.err << "vk35ctl: " << why << "\n";
            return ExitCode::Usage;
        }
        const int modules = static_cast<int>(ModulesOf(index).size());
        const int records = static_cast<int>(index.records.size());
        context.err << "vk35ctl: "
                    << Tr("report", "the report of %n module(s) (%1) is in %2", nullptr, modules)
                           .arg(Tr("report", "%n record(s)", nullptr, records))
                           .arg(page)
                    << "\n";
    }
    // Foreign files do not count. Only files named as records that could not be read change the
    // status to Differs, and by then the page is already written.
    const auto lost = std::count_if(index.leftOut.begin(), index.leftOut.end(),
                                    [](const LeftOut& file) { return !file.foreign; });
    if (const int unread = static_cast<int>(lost); unread > 0) {
        context.err << "vk35ctl: "
                    << Tr("report", "%n file(s) named as records could not be read; the report names them", nullptr,
                          unread)
                    << "\n";
        return ExitCode::Differs;
    }
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
