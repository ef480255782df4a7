/*
 * Runs the doctor command on a serial port. It resolves the operand to a device and hands a device
 * server's URL to the gateway doctor. Otherwise it opens the raw port and examines the line with a
 * plan of reads. It then adds the USB adapter's latency timer, derives findings and prints them as
 * text or JSON. PrintText and PrintJson show the same report; the JSON form carries more counters,
 * and its texts are made while English is in place. The exit status is Communication when nothing
 * answered or the port failed, else Differs when a finding needs mending, else Done.
 */
#include "ctl/commands/Commands.h"

#include "ctl/bus/AdapterLatency.h"
#include "ctl/bus/DoctorFindings.h"
#include "ctl/bus/DoctorProbes.h"
#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/commands/FigureText.h"
#include "ctl/commands/GatewayDoctorCommand.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/line/RawLine.h"
#include "ctl/text/Language.h"
#include "ctl/text/Tr.h"
#include "rtuline/Endpoint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace Vk35Ctl {

namespace {

// Reads sent when --reads is not given.
constexpr int DefaultReads = 50;

void PrintText(const DoctorPlan& plan, const std::string& port, const DoctorReport& report,
               const std::vector<Finding>& findings, std::ostream& out)
{
    const HealthTally& h = report.health;
    const Traffic& t = report.traffic;
    out << Tr("doctor", "vk35ctl doctor %1 (%2) at %3, station %4")
               .arg(port)
               .arg(plan.device)
               .arg(DescribeLine(plan.line))
               .arg(int{plan.station})
        << "\n";
    // The adapter line appears only when a latency timer was found for the device.
    if (report.latency)
        out << Tr("doctor", "USB adapter %1: latency timer %2 ms").arg(report.latency->port).arg(report.latency->ms)
            << "\n";
    // Bytes already waiting when the port was opened; %n picks the plural form for `left`.
    if (const int left = static_cast<int>(t.leftInPort); left > 0)
        out << Tr("doctor", "Before listening: dropped %n byte(s) that waited in the port from before", nullptr, left)
            << "\n";
    // With no frame heard there is no rate to give, only how long the line stayed quiet.
    if (t.frames == 0)
        out << Tr("doctor", "Before the reads: quiet for %1 ms").arg(Fixed(t.quietMs)) << "\n";
    else
        out << (t.quiet ? Tr("doctor", "Before the reads: %n frame(s) in %1 s (%2 a second), with a silence of %3 ms",
                             nullptr, t.frames)
                        : Tr("doctor", "Before the reads: %n frame(s) in %1 s (%2 a second), never a silence of %3 ms",
                             nullptr, t.frames))
                   .arg(Fixed(t.listenedMs / 1000))
                   .arg(Fixed(t.FramesPerSecond()))
                   .arg(Fixed(t.quietMs))
            << "\n";
    // Held with no read sent: only the --force hint is printed, not a row of zero counts.
    if (report.held && h.probes == 0) {
        out << Tr("doctor", "Reads of 站地址设置: none sent (--force sends them)") << "\n";
    } else {
        // Held after some reads: the counts that follow cover only the reads sent before another
        // master came.
        if (report.held)
            out << Tr("doctor", "Reads of 站地址设置 stopped: another master came (--force reads on)") << "\n";
        // The garbled figure sums garbled, double and overlapping replies; the JSON also gives the
        // last two apart as second_replies.
        out << Tr("doctor", "Reads of 站地址设置: sent %1, replies %2, without reply %3, wrong CRC %4, exceptions %5, "
                            "garbled %6, echoed %7")
                   .arg(h.probes)
                   .arg(h.replies)
                   .arg(h.silences)
                   .arg(h.wrongCrc)
                   .arg(h.exceptions)
                   .arg(h.garbled + h.doubles + h.overlaps)
                   .arg(h.echoes)
            << "\n";
    }
    // Printed only when reply times were recorded. The last figure is the median over the wire
    // time, e.g. a 12 ms median over a 4 ms wire time prints 3.0x.
    if (const auto times = Summarize(h.responseMs))
        out << Tr("doctor", "Reply time: min %1 ms, median %2 ms, 99th %3 ms, max %4 ms; wire time %5 ms (median %6x)")
                   .arg(Fixed(times->min))
                   .arg(Fixed(times->median))
                   .arg(Fixed(times->p99))
                   .arg(Fixed(times->max))
                   .arg(Fixed(h.wireMs))
                   .arg(Fixed(times->median / h.wireMs))
            << "\n";
    // Replies that arrived with a pause inside them, with the longest such pause.
    if (h.inPieces > 0)
        out << Tr("doctor", "%n reply(-ies) came in pieces, the longest pause %1 ms: held back by this computer or the "
                            "adapter, not by the line",
                  nullptr, h.inPieces)
                   .arg(Fixed(h.longestPauseMs))
            << "\n";
    // On an empty list, a healthy-line message replaces the numbered list.
    if (findings.empty()) {
        out << Tr("doctor", "No findings: the line is healthy.") << "\n";
        return;
    }
    out << Tr("doctor", "Findings, the most likely cause first:") << "\n";
    // Numbered from 1 in the order Findings gave them, each hint indented under its finding.
    for (std::size_t i = 0; i < findings.size(); ++i)
        out << i + 1 << ". " << findings[i].finding << "\n   -> " << findings[i].hint << "\n";
}

void PrintJson(const DoctorPlan& plan, const std::string& port, const DoctorReport& report,
               const std::vector<Finding>& findings, std::ostream& out)
{
    const HealthTally& h = report.health;
    const Traffic& t = report.traffic;
    // Not const, because reply_ms joins it below when reply times exist.
    QJsonObject health{{"reads", h.probes},
                       {"replies", h.replies},
                       {"no_reply", h.silences},
                       {"wrong_crc", h.wrongCrc},
                       {"exceptions", h.exceptions},
                       {"garbled", h.garbled + h.doubles + h.overlaps},
                       {"second_replies", h.doubles + h.overlaps},
                       {"foreign_frames", h.foreign},
                       {"echoed", h.echoes},
                       {"wire_ms", h.wireMs},
                       {"in_pieces", h.inPieces},
                       {"longest_pause_ms", h.longestPauseMs},
                       {"host_late_ms", h.hostLateMs},
                       {"doubtful", h.garbledDoubtful + h.secondsDoubtful}};
    const QJsonObject traffic{{"left_in_port_bytes", static_cast<qint64>(t.leftInPort)},
                              {"frames", t.frames},
                              {"requests", t.requests},
                              {"replies", t.answers},
                              {"listened_ms", t.listenedMs},
                              {"frames_per_s", t.FramesPerSecond()},
                              {"quiet_ms", t.quietMs},
                              {"quiet", t.quiet}};
    // reply_ms is left out, not set to null, when no reply was timed.
    if (const auto times = Summarize(h.responseMs))
        health["reply_ms"] = QJsonObject{
            {"min", times->min}, {"median", times->median}, {"p99", times->p99}, {"max", times->max}};
    QJsonArray list;
    // id, finding and hint are converted to QString; information is passed as it stands.
    for (const Finding& finding : findings)
        list.append(QJsonObject{{"id", Text(finding.id)},
                                {"finding", Text(finding.finding)},
                                {"hint", Text(finding.hint)},
                                {"information", finding.information}});
    QJsonObject json{{"port", Text(port)},
                     {"device", Text(plan.device)},
                     {"line", Text(DescribeLine(plan.line))},
                     {"station", plan.station},
                     {"before_reads", traffic},
                     {"held_back", report.held},
                     {"health", health},
                     {"findings", list}};
    // latency_timer_ms, like reply_ms, is absent rather than null when no timer was found.
    if (report.latency)
        json["latency_timer_ms"] = report.latency->ms;
    out << QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace

int RunDoctor(const Invocation& run, Context& context)
{
    // An empty result ends the run as a communication error.
    const auto device = PortDevice(run.operands[0], context);
    if (!device)
        return ExitCode::Communication;
    // A device server's URL is examined by the gateway doctor instead, without opening a raw
    // serial port.
    if (RtuLine::LooksLikeUrl(*device))
        return RunGatewayDoctor(run, context, *device);
    // Talk access, since the doctor sends reads of its own, unlike listen.
    const auto port = OpenRawPort(run, RawLine::Access::Talk, context);
    if (!port)
        return ExitCode::Communication;
    const int reads = run.Value(Reads).value_or(DefaultReads);
    // The plan carries --force, which the report texts name as what sends reads, or keeps them
    // going once another master is heard.
    const DoctorPlan plan{port->device, run.line, run.station, reads, run.timeoutMargin, run.Has(Force)};
    // A script reads the same findings in every language.
    std::optional<EnglishTexts> english;
    // Emplaced before Findings builds its texts and kept until the function returns, so the JSON's
    // texts are made while it is in place.
    if (run.Has(Json))
        english.emplace();
    DoctorReport report = Examine(*port->line, plan);
    // The latency timer is looked up after the examination, from the device under SysfsRoot().
    report.latency = LatencyTimerOf(plan.device, SysfsRoot());
    const std::vector<Finding> findings = Findings(report, plan);
    if (run.Has(Json))
        PrintJson(plan, run.operands[0], report, findings, context.out);
    else
        PrintText(plan, run.operands[0], report, findings, context.out);
    // Communication outranks findings: a line where nothing answers, or whose port failed, is
    // reported as such whatever the findings say.
    if (NothingAnswers(report) || !report.portError.empty())
        return ExitCode::Communication;
    // Differs means the line answered but a finding asks for mending.
    return NothingToMend(findings) ? ExitCode::Done : ExitCode::Differs;
}

}  // namespace Vk35Ctl
