#include "ctl/commands/ReportCommand.h"

#include "ctl/commands/Options.h"

#include "ctl/commands/ExitCodes.h"
#include "ctl/files/RecordIndex.h"
#include "ctl/files/Records.h"
#include "ctl/files/ReportHtml.h"
#include "ctl/files/ReportSummary.h"
#include "ctl/files/WholeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace Vk35Ctl {

namespace {

const QString DefaultPage = QStringLiteral("report.html");

// The record again, for its section: the same file must still hold the record the index saw.
std::optional<CommissioningRecord> LoadAgain(const IndexedRecord& entry, std::string& why)
{
    RecordFile read = ReadRecord(entry.file);
    if (read.record && read.record->id == entry.id && read.record->time == entry.time)
        return std::move(read.record);
    why = (read.record ? entry.file.toStdString() + ": changed" : read.error)
          + " while the report was written; run it again";
    return std::nullopt;
}

}  // namespace

int RunReport(const Invocation& run, Context& context)
{
    const QString dir = QString::fromStdString(run.operands[0]);
    if (!QFileInfo(dir).isDir()) {
        context.err << "vk35ctl: " << run.operands[0] << " is not a folder of records\n";
        return ExitCode::Usage;
    }
    const RecordIndex index = IndexRecords(dir);
    if (!index.refusal.empty()) {
        context.err << "vk35ctl: " << index.refusal << "; no report written\n";
        return ExitCode::Usage;
    }
    for (const LeftOut& file : index.leftOut)
        context.err << "vk35ctl: left out " << file.why << "\n";
    if (run.Has(Json))
        context.out << QJsonDocument(SummaryJson(index)).toJson(QJsonDocument::Indented).toStdString();
    // --json alone is for scripts: the page only when asked for, or when nothing else is.
    const auto output = run.Value(OutputFile);
    if (output || !run.Has(Json)) {
        const QString page = output ? QString::fromStdString(*output) : QDir(dir).filePath(DefaultPage);
        WholeFileWriter writer(page);
        std::string why = writer.Open();
        if (why.empty()) {
            const QString made = QStringLiteral("The records in %1, as they stood at %2.")
                                     .arg(QDir(dir).absolutePath(),
                                          LocalTimeText(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)));
            why = WriteReportPage(index, made, LoadAgain, [&](const QByteArray& piece) { return writer.Append(piece); });
            why = !writer.Error().empty() ? writer.Error() : why.empty() ? writer.Commit() : why;
        }
        if (!why.empty()) {
            context.err << "vk35ctl: " << why << "\n";
            return ExitCode::Usage;
        }
        context.err << "vk35ctl: the report of " << ModulesOf(index).size() << " modules (" << index.records.size()
                    << " records) is in " << page.toStdString() << "\n";
    }
    const auto lost = std::count_if(index.leftOut.begin(), index.leftOut.end(),
                                    [](const LeftOut& file) { return !file.foreign; });
    if (lost > 0) {
        context.err << "vk35ctl: " << lost << " files named as records could not be read; the report names them\n";
        return ExitCode::Differs;
    }
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
