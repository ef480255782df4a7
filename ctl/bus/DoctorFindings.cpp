#include "ctl/bus/DoctorFindings.h"

#include "ctl/text/Tr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vk35Ctl {

namespace {

// Two modules at one station answer every read; once may be a late reply or a burst of noise.
constexpr int ClashEvidence = 2;
// A margin suggested for a slow line: its slowest reply's excess, with room, in tens of ms.
constexpr double MarginRoom = 1.5;
constexpr double MarginStep = 10.0;

// Every reply later than this beyond its own wire time points at a slow adapter or module;
// a USB adapter's latency timer alone is 16 ms.
constexpr double SlowExcessMs = 40.0;

std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Share(int part, int whole)
{
    return Tr("doctor", "%1 of %2 (%3%)").arg(part).arg(whole).arg(Fixed(whole ? 100.0 * part / whole : 0.0, 0));
}

std::string Ms(double ms)
{
    return Tr("doctor", "%1 ms").arg(Fixed(ms, 1));
}

int SuggestedMargin(double excessMs)
{
    return static_cast<int>(std::ceil(excessMs * MarginRoom / MarginStep) * MarginStep);
}

std::string LineOptions(const Line& line)
{
    const char* parity = line.parity == 'E' ? "even" : line.parity == 'O' ? "odd" : "none";
    return "--baud " + std::to_string(line.baud) + " --parity " + parity;
}

std::string Rate(const Traffic& traffic)
{
    return Tr("doctor", "%1 frames in %2 s (%3 a second)")
        .arg(traffic.frames)
        .arg(Fixed(traffic.listenedMs / 1000.0, 1))
        .arg(Fixed(traffic.FramesPerSecond(), 1));
}

// Frames doctor did not cause: another master's exchanges, or a line that never falls silent.
void TrafficFindings(const DoctorReport& report, const DoctorPlan& plan, std::vector<Finding>& findings)
{
    const Traffic& traffic = report.traffic;
    const std::string sent = report.held ? Tr("doctor", "doctor sent nothing, so as not to collide with it; ")
                                         : Tr("doctor", "doctor's reads went out among its frames (--force); ");
    const std::string force = report.held ? Tr("doctor", "; --force probes anyway").str() : "";
    const std::string others = Tr("doctor", "stop the other master (a PLC, an HMI, another program) while you "
                                            "diagnose, or follow it with vk35ctl listen COMn");
    if (traffic.frames > 0 && !traffic.quiet) {
        const std::string finding =
            traffic.requests > 0
                ? Tr("doctor", "the line is never quiet: no silence of %1 while doctor listened, %2, %3 of them "
                               "Modbus requests: another master polls without a pause")
                      .arg(Ms(traffic.quietMs))
                      .arg(Rate(traffic))
                      .arg(traffic.requests)
                : Tr("doctor", "the line is never quiet: no silence of %1 while doctor listened, %2, none of them "
                               "a Modbus request")
                      .arg(Ms(traffic.quietMs))
                      .arg(Rate(traffic));
        findings.push_back({"busy", finding,
                            sent + (traffic.requests > 0 ? others
                                                         : Tr("doctor", "look for a device that talks all the time, "
                                                                        "a wrong rate (%1) or noise on the pair")
                                                               .arg(DescribeLine(plan.line))
                                                               .str())
                                + force});
    } else if (traffic.frames > 0) {
        findings.push_back({"master",
                            traffic.requests > 0
                                ? Tr("doctor", "another master is polling this line: %1 that doctor did not send, %2 "
                                               "of them requests")
                                      .arg(Rate(traffic))
                                      .arg(traffic.requests)
                                : Tr("doctor", "another master is polling this line: %1 that doctor did not send")
                                      .arg(Rate(traffic)),
                            sent + others + force});
    } else if (report.health.foreign > 0) {
        findings.push_back({"master",
                            Tr("doctor", "another master is polling this line: %1 that doctor did not send came "
                                         "among its reads")
                                .arg(Rate(Traffic{.frames = report.health.foreign, .listenedMs = report.health.seriesMs})),
                            (report.held ? Tr("doctor", "doctor stopped its reads at the first of them, so as not to "
                                                        "collide; ")
                                         : Tr("doctor", "its requests and doctor's may collide; "))
                                + others + force});
    }
}

// A module that was silent at first and answers now has just been switched on or restarted.
Finding PowerUp()
{
    return {"powerup",
            Tr("doctor", "the module did not answer the first reads and answers now: it has just powered up or "
                         "restarted"),
            Tr("doctor", "for 2 s after power-up it takes a write to 复位通信参数, which returns it to 9600 8 N 1, "
                         "station 1; run doctor again for the line's health")};
}

void SettingsFindings(const DoctorReport& report, const DoctorPlan& plan, std::vector<Finding>& findings)
{
    if (!report.answeredLine)
        return;
    const Line& found = *report.answeredLine;
    const std::uint8_t station = report.answeredStation.value_or(plan.station);
    const bool sameLine = found.baud == plan.line.baud && found.parity == plan.line.parity;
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

bool NothingAnswers(const DoctorReport& report)
{
    const HealthTally& h = report.health;
    return report.portError.empty() && !report.held
           && h.replies + h.exceptions + h.wrongCrc + h.garbled + h.doubles + h.overlaps == 0 && !report.answeredLine;
}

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
    if (h.replies > 0 && h.leadingSilences > 0)
        findings.push_back(PowerUp());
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
    const bool shared = report.traffic.frames > 0 || h.foreign > 0;
    const int secondReplies = shared ? 0 : h.doubles + h.overlaps;
    const bool clash = secondReplies >= ClashEvidence;
    if (clash)
        findings.push_back({"clash",
                            Tr("doctor", "two modules answer station %1: %2 reads had a second reply with a right "
                                         "CRC, or two replies one over the other")
                                .arg(plan.station)
                                .arg(Share(secondReplies, h.probes)),
                            Tr("doctor", "power one of them off, give the other a station of its own (站地址设置, "
                                         "vk35ctl apply), then power both; vk35ctl scan --addresses 1-247 lists the "
                                         "stations")});
    // A lone second reply is no proof of a second module: it counts as a garbled reply.
    const int garbled = (shared ? 0 : h.garbled) + (clash ? 0 : secondReplies);
    if (h.wrongCrc + garbled > 0) {
        const std::string wrongCrc = Share(h.wrongCrc, h.probes);
        const std::string cut = Share(garbled, h.probes);
        const std::string what =
            h.wrongCrc > 0 && garbled > 0
                ? Tr("doctor", "line noise: %1 replies had the right length and a wrong CRC, %2 came garbled (cut "
                               "short, too long or with bytes behind them)")
                      .arg(wrongCrc)
                      .arg(cut)
            : h.wrongCrc > 0
                ? Tr("doctor", "line noise: %1 replies had the right length and a wrong CRC").arg(wrongCrc)
                : Tr("doctor", "line noise: %1 came garbled (cut short, too long or with bytes behind them)").arg(cut);
        findings.push_back({"noise", what,
                            Tr("doctor", "fit a 120 Ω terminator at both ends of the bus, use shielded twisted pair "
                                         "with the shield grounded at one end, keep it away from power cables, or "
                                         "lower the rate")});
    }
    if (const int dropouts = h.silences - h.leadingSilences; h.replies > 0 && dropouts > 0)
        findings.push_back({"dropouts",
                            Tr("doctor", "%1 reads had no reply while others did").arg(Share(dropouts, h.probes)),
                            Tr("doctor", "look for a loose wire or connector; a master whose time-out is short will "
                                         "report these as failures")});
    // The fastest reply, not the median: a busy computer delays some replies, a slow adapter
    // or module delays every one.
    if (const auto times = Summarize(h.responseMs); times && times->min - h.wireMs > SlowExcessMs)
        findings.push_back({"slow",
                            Tr("doctor", "slow replies: even the fastest reply took %1 against %2 on the wire")
                                .arg(Ms(times->min))
                                .arg(Ms(h.wireMs)),
                            Tr("doctor", "a USB adapter's latency timer (set it to 1 ms) or a slow module; vk35ctl "
                                         "waits --timeout-margin beyond a reply's own time on the line: give it "
                                         "--timeout-margin %1, and another master a time-out of at least %2")
                                .arg(SuggestedMargin(times->max - h.wireMs))
                                .arg(Ms(times->max * 2))});
    for (const ChannelFault& fault : report.channelFaults) {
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

bool NothingToMend(const std::vector<Finding>& findings)
{
    return std::all_of(findings.begin(), findings.end(), [](const Finding& f) { return f.information; });
}

}  // namespace Vk35Ctl
