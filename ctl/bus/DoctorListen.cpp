#include "ctl/bus/DoctorListen.h"

#include "ctl/bus/FrameCutter.h"
#include "ctl/text/Tr.h"
#include "protocol/ExchangeMeaning.h"
#include "protocol/ModbusFrames.h"
#include "rtuline/LineTiming.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

using Clock = RawLine::Clock;
using namespace std::chrono_literals;

// A request sent into a silence this long cannot land on another master's exchange in
// progress: no master waits longer for a reply than this between request and reply.
constexpr Clock::duration QuietLeast = 100ms;
constexpr int QuietGaps = 10;
// A line without such a silence for this long is never quiet.
constexpr Clock::duration LongestListen = 2s;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

Traffic ListenFirst(RawLine& port, std::string& failure)
{
    const auto gap = std::chrono::duration_cast<Clock::duration>(RtuLine::FrameGap(FramingOf(port.Settings())));
    const Clock::duration quietNeeded = std::max(QuietLeast, gap * QuietGaps);
    Traffic traffic;
    // What waited before doctor came is no traffic of the line's now: a reply that the program
    // before it stopped waiting for, most often.
    traffic.leftInPort = port.DroppedOnOpen() + port.Discard();
    traffic.quietMs = Milliseconds(quietNeeded);
    traffic.quiet = false;
    FrameCutter cutter(gap);
    const auto start = port.Now();
    const auto end = start + LongestListen;
    auto lastByte = start;
    bool heard = false;
    Module1::Bytes chunk;
    // A quiet line is taken at its first silence; once something is heard, the whole time is
    // listened to, for the rate of the frames and for any silence among them.
    while (true) {
        const auto now = port.Now();
        if (now - lastByte >= quietNeeded) {
            traffic.quiet = true;
            if (!heard)
                break;
        }
        if (now >= end)
            break;
        const auto wait = heard ? end - now : std::min(end - now, quietNeeded - (now - lastByte));
        chunk.clear();
        const RawLine::Wait got = port.ReadSome(chunk, FrameCutter::Capacity, wait);
        if (got == RawLine::Wait::Failed) {
            failure = Tr("doctor", "the port failed while doctor listened before the reads");
            break;
        }
        if (got == RawLine::Wait::Bytes) {
            const auto at = port.Now();
            // Read late, the bytes waited in the port: the time they took on the wire was no silence.
            const auto onWire = RtuLine::WireTime(FramingOf(port.Settings()), static_cast<double>(chunk.size()));
            traffic.quiet = traffic.quiet || at - lastByte - onWire >= quietNeeded;
            cutter.Feed(chunk.data(), chunk.size(), at, std::chrono::system_clock::now());
            lastByte = at;
            heard = true;
        }
    }
    traffic.listenedMs = Milliseconds(port.Now() - start);
    cutter.Finish();
    for (const HeardFrame& frame : cutter.Take()) {
        if (traffic.frames++ == 0)
            traffic.first = frame;
        const bool request = !frame.Cut() && ExchangeMeaning::AsRequest(frame.bytes);
        traffic.requests += request ? 1 : 0;
        traffic.answers += !request && !frame.Cut() && ModbusFrames::CrcRight(frame.bytes) ? 1 : 0;
    }
    return traffic;
}

}  // namespace Vk35Ctl
