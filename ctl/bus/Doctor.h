#pragma once

#include "ctl/bus/AdapterLatency.h"
#include "ctl/bus/HeardFrame.h"
#include "ctl/line/ModbusMaster.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

// What doctor is asked to do.
struct DoctorPlan {
    std::string device;
    Line line;
    std::uint8_t station = 1;
    int reads = 50;
    std::chrono::milliseconds replyMargin = DefaultTimeoutMargin;
    bool force = false;  // probe even a line that another master or a flood holds
};

// Frames on the line that doctor did not cause, heard while it listened before the reads.
struct Traffic {
    // Requests seen more than once make another master: one may be a program that used the
    // port before doctor, or a burst of noise that looks like one.
    static constexpr int MasterEvidence = 2;

    std::size_t leftInPort = 0;  // bytes that waited in the port before doctor listened, dropped
    int frames = 0;
    int requests = 0;        // of them, Modbus requests: another master's
    int answers = 0;         // of them, frames with a right CRC that are no request: replies
    HeardFrame first{};      // the first of them, to name a stray one
    double listenedMs = 0;
    double quietMs = 0;      // the silence that makes the line doctor's to use
    bool quiet = true;       // that silence came while it listened
    double FramesPerSecond() const { return listenedMs > 0 ? frames * 1000.0 / listenedMs : 0; }
    double RequestsPerSecond() const { return listenedMs > 0 ? requests * 1000.0 / listenedMs : 0; }
    bool AnotherMaster() const { return requests >= MasterEvidence; }
    // Frames doctor did not send that leave the line to it: too few for another master, on a
    // line that falls silent.
    bool Stray() const { return frames > 0 && quiet && !AnotherMaster(); }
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
    int garbled = 0;   // too long, too short, or a reply with bytes behind it
    int doubles = 0;   // a second frame with a right CRC answering the same read
    int overlaps = 0;  // two replies to the same read, one over the other
    int foreign = 0;   // frames with a right CRC that answer nothing doctor asked
    int foreignRequests = 0;  // of them, requests: another master's
    // Of the garbled replies and the second ones, those a slow computer could have made: bytes
    // that came in pieces, a wait that woke late, or a reply behind a read that had none (the
    // late reply to it). Doctor names them only on more evidence.
    int garbledDoubtful = 0;
    int secondsDoubtful = 0;
    int inPieces = 0;              // replies whose bytes came with a pause longer than a frame gap
    double longestPauseMs = 0;     // the longest such pause
    double hostLateMs = 0;         // the most doctor's own waits woke after their time
    double hostLeastLateMs = 0;    // the least, over the reads: a delay every reply had
    std::vector<double> responseMs{};  // from the request sent to the reply's last byte
    double wireMs = 0;               // the request, the silence and the reply on the wire
    double seriesMs = 0;             // the whole series
};

// A channel the module reports a fault on, in its words.
struct ChannelFault {
    int channel;          // 0 to 7
    std::string state;    // "开路", "超限", "短路", or "错误" for a value it could not measure
    std::string type;     // the channel's analog input type, as its list names it
};

// What doctor heard, for its findings.
struct DoctorReport {
    Traffic traffic;
    bool held = false;                      // another master uses the line: doctor sent nothing, or stopped
    HealthTally health;
    bool heardAnything = false;             // any byte at all, echoes included
    std::optional<Line> answeredLine;       // where a search found the module, if it searched
    std::optional<std::uint8_t> answeredStation;
    bool searched = false;
    std::vector<ChannelFault> channelFaults;
    std::string portError;                  // the port failed; nothing else counts then
    std::optional<AdapterLatency> latency;  // the USB adapter's latency timer, where its driver tells
};

}  // namespace Vk35Ctl
