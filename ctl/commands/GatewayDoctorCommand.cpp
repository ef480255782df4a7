/*
 * Runs the doctor command against a module behind a device server. It parses the URL into an
 * endpoint, locks the port under the operand and the URL, and examines the server over a TCP link
 * with a plan of reads. It then derives findings and prints them as text or JSON. Unlike the
 * serial doctor, it prints no echoes, traffic before the reads or latency timer; instead it adds
 * the server's own latency beside the wire time. The exit status keeps the same order:
 * Communication for a failed connection or no answer through the server, then Differs for findings
 * that need mending, then Done.
 */
#include "ctl/commands/GatewayDoctorCommand.h"

#include "ctl/bus/GatewayDoctor.h"
#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/commands/FigureText.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/line/RawLineMaster.h"
#include "ctl/line/TcpRawLine.h"
#include "ctl/text/Language.h"
#include "ctl/text/Tr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace Vk35Ctl {

namespace {

// Reads sent when --reads is not given, as in the serial doctor.
constexpr int DefaultReads = 50;

void PrintText(const GatewayPlan& plan, const std::string& port, const GatewayReport& report,
               const std::vector<Finding>& findings, std::ostream& out)
{
    out << Tr("doctor", "vk35ctl doctor %1 (%2), the server's serial side at %3, station %4")
               .arg(port)
               .arg(plan.endpoint.Url())
               .arg(DescribeLine(plan.line))
               .arg(int{plan.station})
        << "\n";
    // Counts are printed only when the connection was made.
    if (report.connectError.empty()) {
        // Silences and failed targets are counted together as "without reply".
        out << Tr("doctor", "Reads of 站地址设置: %1 sent, %2 replies, %3 without reply, %4 exceptions, %5 garbled, "
                            "%6 in pieces")
                   .arg(report.probes)
                   .arg(report.replies)
                   .arg(report.silences + report.targetFailed)
                   .arg(report.exceptions)
                   .arg(report.garbled)
                   .arg(report.split)
            << "\n";
    }
    // Reply times and the server latency appear only when some reply was timed. GatewayLatencyMs
    // derives the latency from the report and is shown beside the wire time.
    if (const auto times = Summarize(report.responseMs)) {
        out << Tr("doctor", "Reply time: min %1 ms, median %2 ms, 99th %3 ms, max %4 ms")
                   .arg(Fixed(times->min))
                   .arg(Fixed(times->median))
                   .arg(Fixed(times->p99))
                   .arg(Fixed(times->max))
            << "\n";
        out << Tr("doctor", "Server latency: %1 ms (median) beside a wire time of %2 ms")
                   .arg(Fixed(GatewayLatencyMs(report)))
                   .arg(Fixed(report.wireMs))
            << "\n";
    }
    if (findings.empty()) {
        out << Tr("doctor", "No findings: the server and the module behind it are healthy.") << "\n";
        return;
    }
    out << Tr("doctor", "Findings, the most likely cause first:") << "\n";
    for (std::size_t i = 0; i < findings.size(); ++i)
        out << i + 1 << ". " << findings[i].finding << "\n   -> " << findings[i].hint << "\n";
}

void PrintJson(const GatewayPlan& plan, const std::string& port, const GatewayReport& report,
               const std::vector<Finding>& findings, std::ostream& out)
{
    // Not const, because reply_ms and server_latency_ms join it when replies were timed. no_reply
    // sums silences and failed targets, as the text does.
    QJsonObject health{{"reads", report.probes},       {"replies", report.replies},
                       {"no_reply", report.silences + report.targetFailed},
                       {"exceptions", report.exceptions}, {"garbled", report.garbled},
                       {"in_pieces", report.split},    {"longest_pause_ms", report.longestPauseMs},
                       {"wire_ms", report.wireMs}};
    if (const auto times = Summarize(report.responseMs)) {
        health["reply_ms"] = QJsonObject{
            {"min", times->min}, {"median", times->median}, {"p99", times->p99}, {"max", times->max}};
        health["server_latency_ms"] = GatewayLatencyMs(report);
    }
    QJsonArray list;
    for (const Finding& finding : findings)
        list.append(QJsonObject{{"id", Text(finding.id)},
                                {"finding", Text(finding.finding)},
                                {"hint", Text(finding.hint)},
                                {"information", finding.information}});
    const QJsonObject json{{"port", Text(port)},
                           {"device", Text(plan.endpoint.Url())},
                           {"line", Text(DescribeLine(plan.line))},
                           {"station", plan.station},
                           {"connected", report.connectError.empty()},
                           {"health", health},
                           {"findings", list}};
    out << QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace

int RunGatewayDoctor(const Invocation& run, Context& context, const std::string& url)
{
    // The parse error's own text is dropped; a URL that yields no endpoint gets this message and a
    // usage status.
    const auto endpoint = RtuLine::ParseEndpoint(url).endpoint;
    if (!endpoint) {
        context.err << "vk35ctl: " << Tr("doctor", "%1 is no device server's URL").arg(url) << "\n";
        return ExitCode::Usage;
    }
    // The operand as typed, used for the lock and the report's port field.
    const std::string& port = run.operands[0];
    // The lock is held in `lock` until the function returns; failing to get it ends the run as a
    // communication error.
    const auto lock = LockPort(port, url, context);
    if (!lock)
        return ExitCode::Communication;
    // Without --timeout-margin, the TCP default applies here, whereas the serial doctor uses
    // run.timeoutMargin.
    const GatewayPlan plan{*endpoint, run.line, run.station, run.Value(Reads).value_or(DefaultReads),
                           run.Value(TimeoutMargin).value_or(DefaultTcpTimeoutMargin)};
    // A script reads the same findings in every language.
    std::optional<EnglishTexts> english;
    // Emplaced before GatewayFindings builds its texts, as in the serial doctor.
    if (run.Has(Json))
        english.emplace();
    // ExamineGateway reports a failed connection on this link in report.connectError.
    TcpRawLine link;
    const GatewayReport report = ExamineGateway(link, plan);
    const std::vector<Finding> findings = GatewayFindings(report, plan);
    if (run.Has(Json))
        PrintJson(plan, port, report, findings, context.out);
    else
        PrintText(plan, port, report, findings, context.out);
    // A connection that failed, or a server through which nothing answers, outranks any finding.
    if (!report.connectError.empty() || NothingAnswersThrough(report))
        return ExitCode::Communication;
    return NothingToMend(findings) ? ExitCode::Done : ExitCode::Differs;
}

}  // namespace Vk35Ctl
