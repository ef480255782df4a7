/*
 * Follows a bus's traffic without sending, from a serial port or from a transparent device server.
 * It cuts the bytes into frames, pairs requests with replies and writes each event as a text or
 * JSON line, with an optional copy in a CSV log. The loop runs until a stop signal, a hang-up or
 * --count events. Each turn feeds the bytes read to the cutter, lets time settle cutter and
 * pairing, then drains events into the Log. A final pass with finish set flushes what the cutter
 * and pairing still hold.
 */
#include "ctl/commands/Commands.h"

#include "ctl/bus/BusPairing.h"
#include "ctl/bus/FrameCutter.h"
#include "ctl/bus/StreamCutter.h"
#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/cli/StopSignals.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/files/CsvFile.h"
#include "ctl/line/RawLine.h"
#include "ctl/text/Tr.h"
#include "rtuline/Endpoint.h"
#include "rtuline/LineTiming.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <signal.h>

#include <atomic>

namespace Vk35Ctl {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A master that waits longer than this for a reply has given up on it.
constexpr auto ReplyWindow = 1000ms;
// The longest sleep: a stop request is noticed within it.
constexpr auto LongestWait = 200ms;
// A device server's packing holds the rest of a frame back far less than this.
constexpr auto StreamGiveUp = 1000ms;

// Wall-clock time as a QDateTime to the millisecond; finer digits are dropped.
QDateTime LocalTime(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

std::string Hex(const Module1::Bytes& bytes)
{
    return Module1::BytesToHexText(bytes);
}

// Writes each event in one of two forms and copies it to the CSV log when one is open. After the
// first failed append no more rows are tried, and that first reason is kept for the exit status.
class Log {
public:
    Log(const Invocation& run, Context& context) : m_run(run), m_out(context.out) {}

    std::string OpenCsv(const std::string& path)
    {
        // Gives why the file could not be opened, or empty on success.
        return m_csv.Open(QString::fromStdString(path), {"time", "station", "kind", "meaning", "request", "reply"});
    }

    // Why a row could not be appended to the CSV, after which none is.
    const std::string& CsvError() const { return m_csvError; }

    void Write(const BusEvent& event)
    {
        const QDateTime time = LocalTime(event.time);
        const std::string station = event.station ? std::to_string(*event.station) : std::string();
        if (m_run.Has(Json)) {
            // The ISO time carries the local UTC offset, so the JSON and CSV times can be read
            // anywhere.
            QJsonObject json{{"time", time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs)},
                             {"kind", QString::fromUtf8(HeardName(event.heard).data())},
                             {"meaning", QString::fromStdString(event.meaning)},
                             {"request", QString::fromStdString(Hex(event.request))},
                             {"reply", QString::fromStdString(Hex(event.reply))}};
            if (event.station)
                json["station"] = *event.station;
            // std::endl flushes each line, so a reader of a pipe sees every event as it is heard.
            m_out << QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        } else {
            std::string line = time.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() + " ";
            if (event.station)
                line += "站" + station + " ";
            line += event.meaning;
            if (m_run.Has(Raw))
                line += "  [" + Hex(event.request) + (event.request.empty() ? "" : " | ") + Hex(event.reply) + "]";
            m_out << line << std::endl;
        }
        // Rows stop at the first append error, and m_csvError keeps that first reason.
        if (m_csv.IsOpen() && m_csvError.empty()) {
            const std::string iso = time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
            m_csvError = m_csv.Append(
                {iso, station, std::string(HeardName(event.heard)), event.meaning, Hex(event.request), Hex(event.reply)});
        }
    }

private:
    const Invocation& m_run;
    std::ostream& m_out;
    CsvAppendFile m_csv;
    std::string m_csvError;
};

}  // namespace

int RunListen(const Invocation& run, Context& context)
{
    // 0 means no limit, as every `count &&` test below relies on.
    const long count = run.Value(Count).value_or(0);
    const auto device = PortDevice(run.operands[0], context);
    if (!device)
        return ExitCode::Communication;
    // A device that is no URL gives no endpoint and is read as a serial port.
    const auto server = RtuLine::ParseEndpoint(*device).endpoint;
    if (server && server->transport == RtuLine::Transport::ModbusTcp) {
        context.err << "vk35ctl: "
                    << Tr("listen", "listen cannot follow a bus through the Modbus TCP gateway %1: a gateway answers "
                                    "its own client and passes on no other master's traffic. Name a transparent "
                                    "server that copies the bus to every client (rtuovertcp://HOST:PORT)")
                           .arg(*device)
                    << "\n";
        return ExitCode::Usage;
    }
    // Locked even though nothing is sent: a second reader on a tty takes bytes from the first.
    const auto opened = OpenRawPort(run, RawLine::Access::Listen, context);
    if (!opened)
        return ExitCode::Communication;
    RawLine& port = *opened->line;
    Log log(run, context);
    if (const auto csv = run.Value(CsvLog))
        if (const std::string why = log.OpenCsv(*csv); !why.empty()) {
            context.err << "vk35ctl: " << why << "\n";
            return ExitCode::Usage;
        }
    CatchStopSignals();

    // A device server's packing moves the silences of the bus: its stream is cut by length and CRC.
    std::unique_ptr<BusCutter> cutter;
    // Over a serial line, frames are cut at the silence RtuLine::FrameGap gives for the line's
    // framing.
    if (server)
        cutter = std::make_unique<StreamCutter>(StreamGiveUp);
    else
        cutter = std::make_unique<FrameCutter>(RtuLine::FrameGap(FramingOf(run.line)));
    // Replies are paired with requests within ReplyWindow.
    BusPairing pairing(ReplyWindow);
    long told = 0;
    bool hungUp = false;
    Module1::Bytes chunk;
    // Moves frames from the cutter to the pairing and events from the pairing to the log. With
    // finish set, both flush what they still hold first. Events past --count are not written.
    const auto pass = [&](bool finish) {
        if (finish)
            cutter->Finish();
        for (const HeardFrame& frame : cutter->Take())
            pairing.Hear(frame, Clock::now());
        if (finish)
            pairing.Finish();
        for (const BusEvent& event : pairing.Take()) {
            if (count && told == count)
                break;
            log.Write(event);
            ++told;
        }
    };
    while (!StopRequested() && !hungUp && !(count && told >= count)) {
        // Sleeps at most LongestWait, and less when the cutter has a deadline, never below zero: a
        // deadline 30 ms away waits 30 ms, one already past waits 0.
        auto wait = std::chrono::duration_cast<Clock::duration>(LongestWait);
        if (const auto deadline = cutter->Deadline())
            wait = std::clamp<Clock::duration>(*deadline - Clock::now(), Clock::duration::zero(), wait);
        chunk.clear();
        // Up to HeardFrame::Capacity bytes at a time.
        const RawLine::Wait heard = port.ReadSome(chunk, HeardFrame::Capacity, wait);
        const auto now = Clock::now();
        // The steady clock times the cutter's gaps, and the system clock stamps the times events
        // print.
        if (heard == RawLine::Wait::Bytes)
            cutter->Feed(chunk.data(), chunk.size(), now, std::chrono::system_clock::now());
        // A failed read ends the loop after this turn; what was already cut is still flushed by
        // the final pass.
        hungUp = heard == RawLine::Wait::Failed;
        // Settling lets elapsed time close frames and pairs even when no byte came.
        cutter->Settle(now);
        pairing.Settle(now);
        pass(false);
    }
    // Flushes a frame or request still open when the loop ended.
    pass(true);
    if (hungUp) {
        context.err << "vk35ctl: " << Tr("listen", "%1 (%2) hung up").arg(run.operands[0]).arg(opened->device) << "\n";
        return ExitCode::Communication;
    }
    // A CSV failure is told only at the end, after output went on; it makes the run a usage error.
    if (!log.CsvError().empty()) {
        context.err << "vk35ctl: " << log.CsvError() << "\n";
        return ExitCode::Usage;
    }
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
