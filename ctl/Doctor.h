#pragma once

#include "ctl/ModbusMaster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

class RawLine;

struct DoctorPlan {
    std::string device;
    Line line;
    std::uint8_t station = 1;
    int reads = 50;
};

// The health series: what came back to each of its reads.
struct HealthTally {
    int probes = 0;
    int replies = 0;
    int silences = 0;
    int leadingSilences = 0;  // before the first reply: a module that came up during the series
    int echoes = 0;
    int wrongCrc = 0;
    int exceptions = 0;
    int garbled = 0;  // too long, too short, or two replies run together
    int doubles = 0;  // two whole replies, one behind the other
    std::vector<double> responseMs;  // from the request sent to the reply's last byte
    double wireMs = 0;               // the request, the silence and the reply on the wire
};

struct ResponseTimes {
    double min = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// Nothing when no reply came.
std::optional<ResponseTimes> Summarize(std::vector<double> responseMs);

// A channel the module reports a fault on, in its words.
struct ChannelFault {
    int channel;          // 0 to 7
    std::string state;    // "开路", "超限", "短路", or "错误" for a value it could not measure
    std::string type;     // the channel's analog input type, as its list names it
};

struct DoctorReport {
    HealthTally health;
    bool heardAnything = false;             // any byte at all, echoes included
    std::optional<Line> answeredLine;       // where a search found the module, if it searched
    std::optional<std::uint8_t> answeredStation;
    bool searched = false;
    std::vector<ChannelFault> channelFaults;
    std::string portError;                  // the port failed; nothing else counts then
};

// Runs the probes on an open port, which it may re-open at other settings.
DoctorReport Examine(RawLine& port, const DoctorPlan& plan);

struct Finding {
    std::string id;       // "echo", "clash", ...: for scripts
    std::string finding;
    std::string hint;
};

// The findings the report holds, the most likely cause first.
std::vector<Finding> Findings(const DoctorReport& report, const DoctorPlan& plan);

// True when nothing answered at any settings.
bool NothingAnswers(const DoctorReport& report);

}  // namespace Vk35Ctl
