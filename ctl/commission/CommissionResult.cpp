/*
 * Turns a finished module's record and reasons into output. The output is either one compact JSON
 * line, or a text line with the verdict followed by one indented line per reason. When the record
 * was not kept, both forms show NOT RECORDED in place of the verdict and say why. The text form
 * adds what was written to the module, and the JSON form carries whether the checks passed and
 * what was written.
 */
#include "ctl/commission/CommissionResult.h"

#include "ctl/commission/ModuleProgress.h"
#include "ctl/files/ShownVerdict.h"
#include "ctl/text/Tr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace Vk35Ctl {

namespace {

// Each reason becomes an object holding its raw id, step, what and next. ReasonLine, by contrast,
// prints the shown texts.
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

// This is left untranslated for JSON; the text form translates its own copy.
const QString NotRecorded = QStringLiteral("NOT RECORDED");

// What the module holds now that the record does not: every change, and every write of
// unknown result.
QStringList WrittenToModule(const CommissioningRecord& record)
{
    // Writes of unknown result follow the confirmed changes, each as "field = asked value (unknown
    // whether written)".
    QStringList written = record.written;
    for (const UnknownWrite& write : record.unknown)
        written.append(Tr("commission", "%1 = %2 (unknown whether written)").arg(write.field).arg(AskedText(write)).q());
    return written;
}

// "the checks passed", "the checks failed", "stopped": the verdict a record would have held,
// in words that no script takes for the verdict itself.
std::string ChecksText(const CommissioningRecord& record)
{
    // Any result other than PASS or STOPPED counts as failed.
    if (record.result == QLatin1String("PASS"))
        return Tr("commission", "the checks passed");
    if (record.result == QLatin1String("STOPPED"))
        return Tr("commission", "stopped");
    return Tr("commission", "the checks failed");
}

}  // namespace

std::string ReasonLine(const Reason& reason)
{
    // The step is printed through StepName, and what and next through their shown texts.
    return Tr("commission", "%1: %2; next: %3").arg(StepName(reason.step)).arg(reason.shownWhat).arg(reason.shownNext);
}

void PrintResult(const CommissioningRecord& record, const std::vector<Reason>& reasons, const WrittenRecord& written,
                 const std::string& notKept, bool json, std::ostream& out)
{
    // An empty notKept means the record file and its table row were both kept.
    const bool kept = notKept.empty();
    if (json) {
        // "result" holds the record's verdict only when the record was kept. A script reading it
        // therefore never takes an unkept module for a pass.
        QJsonObject result{{"id", record.id},
                           {"station", record.station},
                           {"line", record.line},
                           {"result", kept ? record.result : NotRecorded},
                           {"failed_channels", QJsonArray::fromStringList(record.failedChannels)},
                           {"problems", QJsonArray::fromStringList(record.problems)},
                           {"problem_ids", QJsonArray::fromStringList(record.problemIds)},
                           {"reasons", ReasonsJson(reasons)},
                           {"record", written.path}};
        // Only an unkept record gets these four keys. "unknown" lists field names alone, without
        // the values asked.
        if (!kept) {
            result["checks_passed"] = record.result == QLatin1String("PASS");
            result["written"] = QJsonArray::fromStringList(record.written);
            QJsonArray unknown;
            for (const UnknownWrite& write : record.unknown)
                unknown.append(QString::fromStdString(write.field));
            result["unknown"] = unknown;
            result["not_recorded"] = QString::fromStdString(notKept);
        }
        // std::endl flushes, so each module's line reaches a pipe as soon as that module is done.
        out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        return;
    }
    const QString verdict = kept ? ShownVerdict(record.result) : Tr("verdict", "NOT RECORDED").q();
    out << Tr("commission", "%1 ID %2 station %3 at %4").arg(verdict).arg(record.id).arg(record.station).arg(record.line);
    // The outcome of the checks goes in parentheses, in words that differ from the verdict
    // keywords.
    if (!kept)
        out << " (" << ChecksText(record) << ")";
    if (!record.failedChannels.isEmpty())
        out << Tr("commission", ", failed: %1").arg(record.failedChannels.join(QLatin1Char(' ')));
    if (!written.path.isEmpty())
        out << Tr("commission", ", record %1").arg(written.path);
    out << "\n";
    if (!kept) {
        // Lists confirmed and unknown writes together, since both may now be on the module
        // although no record holds them.
        const QStringList changes = WrittenToModule(record);
        out << "  "
            << (changes.isEmpty() ? Tr("commission", "nothing was written to the module").str()
                                  : Tr("commission", "written to the module: %1").arg(changes.join(QStringLiteral(", "))).str())
            << "\n  " << Tr("commission", "not recorded: %1").arg(notKept) << "\n";
    }
    for (const Reason& reason : reasons)
        out << "  " << ReasonLine(reason) << "\n";
    out << std::flush;
}

}  // namespace Vk35Ctl
