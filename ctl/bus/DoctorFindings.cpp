/*
 * Turns a DoctorReport gathered by the probes into Findings, each with an id for scripts, a
 * sentence, a hint and whether it is only information. Findings walks the report in a fixed order:
 * a port error alone; then traffic doctor did not send; nothing more when doctor held back; then
 * silence, wrong settings, power-up, echo, a second module, noise, dropouts, slow replies and
 * channel faults. Evidence weighs counts that a busy computer could have made, and Summarize
 * reduces the reply times to their minimum, median, 99th percentile and maximum.
 */
#include "ctl/bus/DoctorFindings.h"

#include "ctl/text/Tr.h"
#include "protocol/ExchangeMeaning.h"
#include "protocol/ModbusFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vk35Ctl {

namespace {

// Two modules at one station answer every read; once may be a late reply or a burst of noise.
constexpr int ClashEvidence = 2;
// A margin suggested for a slow line: its slowest reply's excess, with room, in tens of ms.
constexpr double MarginRoom = 1.5;
// SuggestedMargin rounds up to a multiple of this, so a suggested margin is always a whole number
// of tens of milliseconds.
constexpr double MarginStep = 10.0;

// Every reply later than this beyond its own wire time points at a slow adapter or module;
// a USB adapter's latency timer alone is 16 ms.
constexpr double SlowExcessMs = 40.0;

// What a slow computer could have made counts only at this many times a finding's bar.
constexpr int DoubtfulEvidence = 3;

// snprintf bounded by the buffer's size keeps a very large value from writing past the 32
// characters; the text is cut instead.
std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A zero whole shows 0% instead of dividing by zero. For example, Share(3, 50) gives "3 of 50
// (6%)".
std::string Share(int part, int whole)
{
    return Tr("doctor", "%1 of %2 (%3%)").arg(part).arg(whole).arg(Fixed(whole ? 100.0 * part / whole : 0.0, 0));
}

std::string Ms(double ms)
{
    return Tr("doctor", "%1 ms").arg(Fixed(ms, 1));
}

// Events a finding rests on, and how many of them a slow computer could have made: with those
// counted, the finding needs three times the evidence.
struct Evidence {
    int all = 0;
    int doubtful = 0;
    // Either the events a slow computer could not have made reach the bar on their own, or all
    // events reach three times it. With a bar of 2: all 5 and doubtful 4 gives 1 and 5, below 2
    // and 6, so not enough; all 6 and doubtful 6 gives 0 but 6 reaches 6, so enough.
    bool Enough(int bar) const { return all - doubtful >= bar || all >= bar * DoubtfulEvidence; }
};

// Empty when no event is doubtful. Otherwise the delay it quotes is the larger of the latest wake
// and the longest pause inside a reply, whichever could have cut or joined the bytes.
std::string HostCaveat(const Evidence& evidence, const HealthTally& h)
{
    if (evidence.doubtful == 0)
        return {};
    return "; "
           + Tr("doctor", "%n of them this computer could have made: it was busy, bytes came in pieces or its own "
                          "waits woke up to %1 late; run doctor again with nothing else running to be sure",
                nullptr, evidence.doubtful)
                 .arg(Ms(std::max(h.hostLateMs, h.longestPauseMs)))
                 .str();
}

// Where the latency timer is and how to set it, for the adapter behind the port where its
// driver tells, else for any FTDI adapter.
std::string LatencyHint(const std::optional<AdapterLatency>& latency)
{
    // Without the driver's word the hint names a placeholder port, both in the sentence and in the
    // sysfs path the user is told to write.
    const std::string port = latency ? latency->port : "ttyUSBn";
    const std::string now = latency ? Tr("doctor", "%1's is %2 ms now").arg(port).arg(latency->ms).str()
                                    : Tr("doctor", "an FTDI one's is 16 ms unless set").str();
    return Tr("doctor", "a USB adapter's latency timer (%1) or a slow module; set the timer to 1 ms: on Linux "
                        "echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer (until the adapter is "
                        "unplugged), for good a udev rule such as ACTION==\"add\", SUBSYSTEM==\"usb-serial\", "
                        "DRIVERS==\"ftdi_sio\", ATTR{latency_timer}=\"1\" in /etc/udev/rules.d/99-ftdi-latency.rules; "
                        "on Windows, Device Manager, the port's Properties, Port Settings, Advanced, Latency Timer "
                        "(msec) = 1")
        .arg(now)
        .arg(port);
}

// The slowest reply's excess times 1.5, rounded up to the next 10 ms. For example, an excess of 23
// ms gives 34.5, ceil(3.45) is 4, so 40.
int SuggestedMargin(double excessMs)
{
    return static_cast<int>(std::ceil(excessMs * MarginRoom / MarginStep) * MarginStep);
}

std::string LineOptions(const Line& line)
{
    // Any parity letter other than E or O is shown as none.
    const char* parity = line.parity == 'E' ? "even" : line.parity == 'O' ? "odd" : "none";
    return "--baud " + std::to_string(line.baud) + " --parity " + parity;
}

std::string Seconds(double ms)
{
    return Fixed(ms / 1000.0, 1);
}

std::string FramesText(int frames)
{
    return Tr("doctor", "%n frame(s)", nullptr, frames);
}

// What a frame doctor did not send was, in the module's terms where it has them.
std::string KindOf(const HeardFrame& frame)
{
    // Tried as a request before as a reply, so a request with a right CRC is never called a reply.
    // A frame cut short is told only by its length.
    if (!frame.Cut() && ExchangeMeaning::AsRequest(frame.bytes))
        return Tr("doctor", "a request to station %1").arg(int{frame.bytes[0]});
    if (!frame.Cut() && ModbusFrames::CrcRight(frame.bytes))
        return Tr("doctor", "a reply from station %1").arg(int{frame.bytes[0]});
    const int length = static_cast<int>(frame.length);
    return Tr("doctor", "%n byte(s) that make no Modbus frame", nullptr, length);
}

// Frames doctor did not send: another master's exchanges, a line that never falls silent, or
// a stray frame that leaves the line to doctor.
void TrafficFindings(const DoctorReport& report, const DoctorPlan& plan, std::vector<Finding>& findings)
{
    // The first part reports at most one of busy, master or stray from what ListenFirst heard. The
    // second part weighs the frames that came among the reads.
    const Traffic& traffic = report.traffic;
    const std::string sent = report.held ? Tr("doctor", "doctor sent nothing, so as not to collide with it; ")
                                         : Tr("doctor", "doctor's reads went out among its frames (--force); ");
    const std::string force = report.held ? Tr("doctor", "; --force probes anyway").str() : "";
    const std::string others = Tr("doctor", "stop the other master (a PLC, an HMI, another program) while you "
                                            "diagnose, or follow it with vk35ctl listen COMn");
    const std::string heard = Tr("doctor", "%1 in %2 s (%3 a second)")
                                  .arg(FramesText(traffic.frames))
                                  .arg(Seconds(traffic.listenedMs))
                                  .arg(Fixed(traffic.FramesPerSecond(), 1));
    // Tested first, so a line that never falls silent is reported as busy even when its requests
    // would also make another master.
    if (traffic.frames > 0 && !traffic.quiet) {
        const std::string finding =
            traffic.requests > 0
                ? Tr("doctor", "the line is never quiet: no silence of %1 while doctor listened, %2, %3 of them "
                               "Modbus requests: another master polls without a pause")
                      .arg(Ms(traffic.quietMs))
                      .arg(heard)
                      .arg(traffic.requests)
                : Tr("doctor", "the line is never quiet: no silence of %1 while doctor listened, %2, none of them "
                               "a Modbus request")
                      .arg(Ms(traffic.quietMs))
                      .arg(heard);
        // The hint starts with what doctor did, holding back or probing under --force. The remedy
        // depends on whether Modbus requests were among the frames.
        findings.push_back({"busy", finding,
                            sent + (traffic.requests > 0 ? others
                                                         : Tr("doctor", "look for a device that talks all the time, "
                                                                        "a wrong rate (%1) or noise on the pair")
                                                               .arg(DescribeLine(plan.line))
                                                               .str())
                                + force});
    } else if (traffic.AnotherMaster()) {
        findings.push_back({"master",
                            Tr("doctor", "another master is polling this line: %n request(s) that doctor did not "
                                         "send in %1 s (%2 a second), %3 in all with their replies",
                               nullptr, traffic.requests)
                                .arg(Seconds(traffic.listenedMs))
                                .arg(Fixed(traffic.RequestsPerSecond(), 1))
                                .arg(FramesText(traffic.frames)),
                            sent + others + force});
    } else if (traffic.Stray()) {
        // Marked as information, so a stray frame alone still lets NothingToMend report a healthy
        // line.
        findings.push_back({"stray",
                            traffic.frames == 1
                                ? Tr("doctor", "one stray frame came while doctor listened, %1, and nothing more in "
                                               "%2 s: no other master")
                                      .arg(KindOf(traffic.first))
                                      .arg(Seconds(traffic.listenedMs))
                                : Tr("doctor", "%n stray frame(s) came while doctor listened, the first %1, and "
                                               "then silence: too few for another master",
                                     nullptr, traffic.frames)
                                      .arg(KindOf(traffic.first)),
                            Tr("doctor", "nothing to mend: a reply that the program before doctor stopped waiting "
                                         "for, most likely; doctor read on"),
                            true});
    }
    // Frames among the reads are weighed only when listening heard nothing or only a stray frame.
    // Otherwise the busy or master finding above covers them, and with no foreign frame there is
    // nothing to add.
    const HealthTally& h = report.health;
    if ((traffic.frames > 0 && !traffic.Stray()) || h.foreign == 0)
        return;
    // A Traffic built only to reuse FramesPerSecond over the series' length; its requests stay
    // zero. For example, 3 frames in 1500 ms shows 2.0 a second.
    const Traffic among{.frames = h.foreign, .listenedMs = h.seriesMs};
    const std::string inAll = Tr("doctor", "%1 in %2 s (%3 a second)")
                                  .arg(FramesText(among.frames))
                                  .arg(Seconds(among.listenedMs))
                                  .arg(Fixed(among.FramesPerSecond(), 1));
    // Requests heard while listening count together with those among the reads. One stray request
    // before the series and one during it make another master.
    if (traffic.requests + h.foreignRequests >= Traffic::MasterEvidence)
        findings.push_back({"master",
                            Tr("doctor", "another master is polling this line: %1 that doctor did not send came "
                                         "among its reads, %n of them requests",
                               nullptr, h.foreignRequests)
                                .arg(inAll),
                            (report.held ? Tr("doctor", "doctor stopped its reads at the second request it did "
                                                        "not send, so as not to collide; ")
                                         : Tr("doctor", "its requests and doctor's may collide; "))
                                + others + force});
    else
        findings.push_back({"stray",
                            h.foreign == 1 ? Tr("doctor", "one stray frame that doctor did not send came among its "
                                                          "reads, and no other: no other master")
                                           : Tr("doctor", "%1 that doctor did not send came among its reads, too few "
                                                          "requests among them for another master")
                                                 .arg(inAll),
                            Tr("doctor", "nothing to mend unless it comes again; doctor read on"), true});
}

// A module that was silent at first and answers now has just been switched on or restarted.
Finding PowerUp()
{
    // Reached two ways: a search that finds the module at the planned settings, and replies that
    // follow leading silences.
    return {"powerup",
            Tr("doctor", "the module did not answer the first reads and answers now: it has just powered up or "
                         "restarted"),
            Tr("doctor", "for 2 s after power-up it takes a write to 复位通信参数, which returns it to 9600 8 N 1, "
                         "station 1; run doctor again for the line's health")};
}

void SettingsFindings(const DoctorReport& report, const DoctorPlan& plan, std::vector<Finding>& findings)
{
    // Set only when Search found the module. Search runs only after a health series with no reply
    // on a line no one else uses.
    if (!report.answeredLine)
        return;
    const Line& found = *report.answeredLine;
    // Without a station from the reply, the planned station is assumed.
    const std::uint8_t station = report.answeredStation.value_or(plan.station);
    const bool sameLine = found.baud == plan.line.baud && found.parity == plan.line.parity;
    // A search found the module at the very settings the health reads were silent on, so it can
    // only have come up since.
    if (sameLine && station == plan.station) {
        findings.push_back(PowerUp());
    } else if (sameLine) {
        findings.push_back({"station",
                            Tr("doctor", "the module answers station %1, not station %2").arg(station).arg(plan.station),
                            Tr("doctor", "use --address %1 (station 0 reaches a module alone on the line whatever "
                                         "its address)")
                                .arg(station)});
    } else if (!sameLine) {
        findings.push_back({"settings",
                            Tr("doctor", "nothing answers at %1; the module answers at %2, station %3")
                                .arg(DescribeLine(plan.line))
                                .arg(DescribeLine(found))
                                .arg(station),
                            Tr("doctor", "use %1 --address %2, or set the module to the line's settings (vk35ctl "
                                         "apply)")
                                .arg(LineOptions(found))
                                .arg(station)});
    }
}

}  // namespace

// The vector is taken by value, so sorting it leaves the caller's order alone. The median of an
// even count averages the two middle values. The p99 index is ceil(0.99 n) − 1: for 50 replies
// that is 49, the slowest; for 200 it is 197.
std::optional<ResponseTimes> Summarize(std::vector<double> responseMs)
{
    if (responseMs.empty())
        return std::nullopt;
    std::sort(responseMs.begin(), responseMs.end());
    const std::size_t n = responseMs.size();
    const double median = n % 2 ? responseMs[n / 2] : (responseMs[n / 2 - 1] + responseMs[n / 2]) / 2;
    const auto p99 = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1;
    return ResponseTimes{responseMs.front(), median, responseMs[p99], responseMs.back()};
}

// Any answer, whole or broken, counts against silence, as does a line a search found. Silences,
// echoes and foreign frames do not. A port error or a held line says nothing about the module, so
// neither counts as silent.
bool NothingAnswers(const DoctorReport& report)
{
    const HealthTally& h = report.health;
    return report.portError.empty() && !report.held
           && h.replies + h.exceptions + h.wrongCrc + h.garbled + h.doubles + h.overlaps == 0 && !report.answeredLine;
}

// A port error returns at once with that finding alone. Traffic comes next, and a held line ends
// the list there, because the health tally then describes too few reads or none.
std::vector<Finding> Findings(const DoctorReport& report, const DoctorPlan& plan)
{
    std::vector<Finding> findings;
    const HealthTally& h = report.health;
    if (!report.portError.empty()) {
        findings.push_back({"port", report.portError, Tr("doctor", "check that the adapter is still plugged in")});
        return findings;
    }
    TrafficFindings(report, plan, findings);
    if (report.held)
        return findings;
    // The wording depends on whether Search ran. It is skipped on a shared line, hence the remark
    // that other settings were not tried.
    if (NothingAnswers(report))
        findings.push_back({"silent",
                            report.searched
                                ? Tr("doctor", "nothing answers at any of the module's rates and parities")
                                : Tr("doctor", "nothing answers station %1 at %2; other settings were not tried on a "
                                               "line another master uses")
                                      .arg(plan.station)
                                      .arg(DescribeLine(plan.line)),
                            Tr("doctor", "check the module's power, swap the A and B wires, and check that the COM "
                                         "number names the adapter the module hangs on (vk35ctl ports)")});
    SettingsFindings(report, plan, findings);
    // Leading silences followed by replies mean the module came up during the series. This holds
    // even when the planned settings were right.
    if (h.replies > 0 && h.leadingSilences > 0)
        findings.push_back(PowerUp());
    // Each echoed request counts once, out of all probes, whether a reply followed or not.
    if (h.echoes > 0)
        findings.push_back({"echo",
                            Tr("doctor", "the adapter echoes what it sends: %1 requests came back before the reply")
                                .arg(Share(h.echoes, h.probes)),
                            Tr("doctor", "nothing to mend: vk35ctl and the window take the echo off and read on, "
                                         "and on such a line a write counts only once the module's own answer or "
                                         "the register read back proves it; switch the echo off (a jumper, a DIP "
                                         "switch or its driver's RS-485 mode) only for another program that cannot "
                                         "cope with it"),
                            true});
    // On a line another master uses, a second frame or a garbled one is its traffic, or doctor's
    // reads colliding with it: no evidence of a second module or of noise.
    const bool shared = (report.traffic.frames > 0 && !report.traffic.Stray()) || h.foreign > 0;
    // On a shared line the second replies weigh nothing, and so does the garbled count below.
    // Replies with a wrong CRC still count as noise.
    const Evidence seconds = shared ? Evidence{} : Evidence{h.doubles + h.overlaps, h.secondsDoubtful};
    // One second reply is not enough; two are, unless most of them are doubtful and the total
    // stays below six.
    const bool clash = seconds.Enough(ClashEvidence);
    if (clash)
        findings.push_back({"clash",
                            Tr("doctor", "two modules answer station %1: %2 reads had a second reply with a right "
                                         "CRC, or two replies one over the other")
                                    .arg(plan.station)
                                    .arg(Share(seconds.all, h.probes))
                                + HostCaveat(seconds, h),
                            Tr("doctor", "power one of them off, give the other a station of its own (站地址设置, "
                                         "vk35ctl apply), then power both; vk35ctl scan --addresses 1-247 lists the "
                                         "stations")});
    // A lone second reply is no proof of a second module: it counts as a garbled reply.
    Evidence garbled = shared ? Evidence{} : Evidence{h.garbled, h.garbledDoubtful};
    // Without a clash, second replies join the garbled ones with their doubtful counts. One double
    // reply thus counts as noise rather than as a second module.
    if (!clash)
        garbled = {garbled.all + seconds.all, garbled.doubtful + seconds.doubtful};
    // Only the garbled part can be doubtful, since a wrong CRC at the right length is not blamed
    // on the host. Bar 1: a single doubtful garbled reply gives 0 and 1, below 1 and 3, so no
    // finding.
    const Evidence noise{h.wrongCrc + garbled.all, garbled.doubtful};
    if (noise.Enough(1)) {
        const std::string wrongCrc = Share(h.wrongCrc, h.probes);
        const std::string cut = Share(garbled.all, h.probes);
        const std::string what =
            h.wrongCrc > 0 && garbled.all > 0
                ? Tr("doctor", "line noise: %1 replies had the right length and a wrong CRC, %2 came garbled (cut "
                               "short, too long or with bytes behind them)")
                      .arg(wrongCrc)
                      .arg(cut)
            : h.wrongCrc > 0
                ? Tr("doctor", "line noise: %1 replies had the right length and a wrong CRC").arg(wrongCrc)
                : Tr("doctor", "line noise: %1 came garbled (cut short, too long or with bytes behind them)").arg(cut);
        findings.push_back({"noise", what + HostCaveat(noise, h),
                            Tr("doctor", "fit a 120 Ω terminator at both ends of the bus, use shielded twisted pair "
                                         "with the shield grounded at one end, keep it away from power cables, or "
                                         "lower the rate")});
    }
    // Leading silences are left out, since PowerUp explains them. For example, 5 silences with 2
    // of them leading leaves 3 dropouts out of the probes.
    if (const int dropouts = h.silences - h.leadingSilences; h.replies > 0 && dropouts > 0)
        findings.push_back({"dropouts",
                            Tr("doctor", "%1 reads had no reply while others did").arg(Share(dropouts, h.probes)),
                            Tr("doctor", "look for a loose wire or connector; a master whose time-out is short will "
                                         "report these as failures")});
    // The fastest reply, not the median: a busy computer delays some replies, a slow adapter
    // or module delays every one.
    // A computer that woke late for every read delays every reply by as much.
    if (const auto times = Summarize(h.responseMs);
        times && times->min - h.wireMs - h.hostLeastLateMs > SlowExcessMs)
        findings.push_back({"slow",
                            Tr("doctor", "slow replies: even the fastest reply took %1 against %2 on the wire")
                                .arg(Ms(times->min))
                                .arg(Ms(h.wireMs)),
                            LatencyHint(report.latency) + "; "
                                + Tr("doctor", "vk35ctl waits --timeout-margin beyond a reply's own time on the line: "
                                               "give it --timeout-margin %1, and another master a time-out of at "
                                               "least %2")
                                      .arg(SuggestedMargin(times->max - h.wireMs))
                                      .arg(Ms(times->max * 2))});
    // Each channel fault read by ReadChannels becomes its own finding, after the slow-reply check
    // above. That check measures the fastest reply beyond the wire time and the host's least
    // lateness, and suggests a margin from the slowest.
    for (const ChannelFault& fault : report.channelFaults) {
        // Channels are held from 0 to 7 and shown to the user as CH1 to CH8.
        const std::string channel = "CH" + std::to_string(fault.channel + 1);
        findings.push_back({"channel",
                            fault.type.empty()
                                ? Tr("doctor", "%1 reports %2").arg(channel).arg(fault.state)
                                : Tr("doctor", "%1 reports %2 (%3)").arg(channel).arg(fault.state).arg(fault.type),
                            fault.state == "开路"
                                ? Tr("doctor", "check the sensor and its wiring on %1: the loop is open").arg(channel)
                                : Tr("doctor", "check the sensor and its wiring on %1").arg(channel)});
    }
    return findings;
}

// Only findings marked as information are allowed. An empty list, as on a healthy line, gives
// true.
bool NothingToMend(const std::vector<Finding>& findings)
{
    return std::all_of(findings.begin(), findings.end(), [](const Finding& f) { return f.information; });
}

}  // namespace Vk35Ctl
