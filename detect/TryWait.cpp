#include "detect/TryWait.h"

#include "protocol/ModbusFrames.h"
#include "rtuline/LineTiming.h"
#include "serial/cComm.h"

#include <cmath>

namespace TryWait {

namespace {

// cComm reports a reply only once more than this has passed without a byte, and only
// on a poll tick; so the report comes up to one more poll after it.
constexpr int SilenceRuleMs = 100;
// The module recognises the end of a request only after the silence that ends a frame; the
// margin covers its own processing and a late timer on a busy machine.
constexpr int TurnaroundMarginMs = 100;

}  // namespace

int WaitMs(const Module1::Bytes& probe, int baudrate)
{
    // The search opens every port at 8 N 1.
    const RtuLine::Framing framing{static_cast<unsigned>(baudrate)};
    const std::chrono::duration<double, std::milli> onTheLine =
        RtuLine::WireTime(framing, static_cast<double>(probe.size() + ModbusFrames::ReplyLength(probe))) + RtuLine::FrameGap(framing);
    const int reported = SilenceRuleMs + 2 * cComm::PollIntervalMs;
    return static_cast<int>(std::ceil(onTheLine.count())) + reported + TurnaroundMarginMs;
}

}  // namespace TryWait
