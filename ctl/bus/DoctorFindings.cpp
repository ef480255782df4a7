#include "ctl/bus/DoctorFindings.h"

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

std::string Share(int part, int whole)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d of %d (%.0f%%)", part, whole, whole ? 100.0 * part / whole : 0.0);
    return text;
}

std::string Ms(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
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
    char text[96];
    std::snprintf(text, sizeof text, "%d frames in %.1f s (%.1f a second)", traffic.frames,
                  traffic.listenedMs / 1000.0, traffic.FramesPerSecond());
    return text;
}

// Frames doctor did not cause: another master's exchanges, or a line that never falls silent.
void TrafficFindings(const DoctorReport& report, const DoctorPlan& plan, std::vector<Finding>& findings)
{
    const Traffic& traffic = report.traffic;
    const std::string sent = report.held ? "doctor sent nothing, so as not to collide with it; "
                                         : "doctor's reads went out among its frames (--force); ";
    const std::string force = report.held ? "; --force probes anyway" : "";
    const std::string others = "stop the other master (a PLC, an HMI, another program) while you diagnose, "
                               "or follow it with vk35ctl listen COMn";
    if (traffic.frames > 0 && !traffic.quiet) {
        const std::string what =
            traffic.requests > 0
                ? ", " + std::to_string(traffic.requests) + " of them Modbus requests: another master polls without a pause"
                : ", none of them a Modbus request";
        findings.push_back({"busy",
                            "the line is never quiet: no silence of " + Ms(traffic.quietMs) + " while doctor listened, "
                                + Rate(traffic) + what,
                            sent + (traffic.requests > 0 ? others
                                                         : "look for a device that talks all the time, a wrong "
                                                           "rate (" + DescribeLine(plan.line) + ") or noise on the pair")
                                + force});
    } else if (traffic.frames > 0) {
        findings.push_back({"master",
                            "another master is polling this line: " + Rate(traffic) + " that doctor did not send"
                                + (traffic.requests > 0 ? ", " + std::to_string(traffic.requests) + " of them requests"
                                                        : std::string()),
                            sent + others + force});
    } else if (report.health.foreign > 0) {
        findings.push_back({"master",
                            "another master is polling this line: "
                                + Rate(Traffic{.frames = report.health.foreign, .listenedMs = report.health.seriesMs})
                                + " that doctor did not send came among its reads",
                            (report.held ? "doctor stopped its reads at the first of them, so as not to collide; "
                                         : "its requests and doctor's may collide; ")
                                + others + force});
    }
}

// A module that was silent at first and answers now has just been switched on or restarted.
Finding PowerUp()
{
    return {"powerup", "the module did not answer the first reads and answers now: it has just powered up or restarted",
            "for 2 s after power-up it takes a write to 复位通信参数, which returns it to 9600 8 N 1, station 1; "
            "run doctor again for the line's health"};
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
                            "the module answers station " + std::to_string(station) + ", not station "
                                + std::to_string(plan.station),
                            "use --address " + std::to_string(station)
                                + " (station 0 reaches a module alone on the line whatever its address)"});
    } else if (!sameLine) {
        findings.push_back({"settings",
                            "nothing answers at " + DescribeLine(plan.line) + "; the module answers at "
                                + DescribeLine(found) + ", station " + std::to_string(station),
                            "use " + LineOptions(found) + " --address " + std::to_string(station)
                                + ", or set the module to the line's settings (vk35ctl apply)"});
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
        findings.push_back({"port", report.portError, "check that the adapter is still plugged in"});
        return findings;
    }
    TrafficFindings(report, plan, findings);
    if (report.held)
        return findings;
    if (NothingAnswers(report))
        findings.push_back({"silent",
                            report.searched ? "nothing answers at any of the module's rates and parities"
                                            : "nothing answers station " + std::to_string(plan.station) + " at "
                                                  + DescribeLine(plan.line)
                                                  + "; other settings were not tried on a line another master uses",
                            "check the module's power, swap the A and B wires, and check that the COM number "
                            "names the adapter the module hangs on (vk35ctl ports)"});
    SettingsFindings(report, plan, findings);
    if (h.replies > 0 && h.leadingSilences > 0)
        findings.push_back(PowerUp());
    if (h.echoes > 0)
        findings.push_back({"echo",
                            "the adapter echoes what it sends: " + Share(h.echoes, h.probes)
                                + " requests came back before the reply",
                            "switch the adapter's echo off (a jumper, a DIP switch or its driver's RS-485 "
                            "mode) or use an adapter with automatic direction control; doctor took the echo "
                            "off the replies and read on, the window and the other commands will not"});
    // On a line another master uses, a second frame or a garbled one is its traffic, or doctor's
    // reads colliding with it: no evidence of a second module or of noise.
    const bool shared = report.traffic.frames > 0 || h.foreign > 0;
    const int secondReplies = shared ? 0 : h.doubles + h.overlaps;
    const bool clash = secondReplies >= ClashEvidence;
    if (clash)
        findings.push_back({"clash",
                            "two modules answer station " + std::to_string(plan.station) + ": "
                                + Share(secondReplies, h.probes)
                                + " reads had a second reply with a right CRC, or two replies one over the other",
                            "power one of them off, give the other a station of its own (站地址设置, vk35ctl "
                            "apply), then power both; vk35ctl scan --addresses 1-247 lists the stations"});
    // A lone second reply is no proof of a second module: it counts as a garbled reply.
    const int garbled = (shared ? 0 : h.garbled) + (clash ? 0 : secondReplies);
    if (h.wrongCrc + garbled > 0) {
        std::string what;
        if (h.wrongCrc > 0)
            what = Share(h.wrongCrc, h.probes) + " replies had the right length and a wrong CRC";
        if (garbled > 0)
            what += (what.empty() ? "" : ", ") + Share(garbled, h.probes)
                    + " came garbled (cut short, too long or with bytes behind them)";
        findings.push_back({"noise", "line noise: " + what,
                            "fit a 120 Ω terminator at both ends of the bus, use shielded twisted pair with the "
                            "shield grounded at one end, keep it away from power cables, or lower the rate"});
    }
    if (const int dropouts = h.silences - h.leadingSilences; h.replies > 0 && dropouts > 0)
        findings.push_back({"dropouts", Share(dropouts, h.probes) + " reads had no reply while others did",
                            "look for a loose wire or connector; a master whose time-out is short will "
                            "report these as failures"});
    // The fastest reply, not the median: a busy computer delays some replies, a slow adapter
    // or module delays every one.
    if (const auto times = Summarize(h.responseMs); times && times->min - h.wireMs > SlowExcessMs)
        findings.push_back({"slow",
                            "slow replies: even the fastest reply took " + Ms(times->min) + " against "
                                + Ms(h.wireMs) + " on the wire",
                            "a USB adapter's latency timer (set it to 1 ms) or a slow module; vk35ctl waits "
                            "--timeout-margin beyond a reply's own time on the line: give it --timeout-margin "
                                + std::to_string(SuggestedMargin(times->max - h.wireMs))
                                + ", and another master a time-out of at least " + Ms(times->max * 2)});
    for (const ChannelFault& fault : report.channelFaults) {
        const std::string channel = "CH" + std::to_string(fault.channel + 1);
        findings.push_back({"channel",
                            channel + " reports " + fault.state + (fault.type.empty() ? "" : " (" + fault.type + ")"),
                            "check the sensor and its wiring on " + channel
                                + (fault.state == "开路" ? ": the loop is open" : "")});
    }
    return findings;
}

}  // namespace Vk35Ctl
