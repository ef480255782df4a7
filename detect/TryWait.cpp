#include "detect/TryWait.h"

#include "protocol/RegisterMap.h"
#include "rtuline/LineTiming.h"
#include "serial/cComm.h"

#include <cmath>

namespace TryWait {

namespace {

// Address, function, byte count and the CRC around the register words of a read reply.
constexpr std::size_t ReadReplyOverhead = 5;
// cComm reports a reply only once more than this has passed without a byte, and only
// on a poll tick; so the report comes up to one more poll after it.
constexpr int SilenceRuleMs = 100;
// The module recognises the end of a request only after the silence that ends a frame; the
// margin covers its own processing and a late timer on a busy machine.
constexpr int TurnaroundMarginMs = 100;

}  // namespace

std::size_t ReplyLength(const Module1::Bytes& probe)
{
    using RegisterMap::Function::ReadHolding;
    using RegisterMap::Function::ReadInput;
    constexpr std::size_t countHigh = 4;
    constexpr std::size_t countLow = 5;
    if (probe.size() > countLow && (probe[1] == ReadHolding || probe[1] == ReadInput))
        return ReadReplyOverhead + 2 * static_cast<std::size_t>(probe[countHigh] << 8 | probe[countLow]);
    // A write is echoed; a refusal is shorter than either.
    return probe.size();
}

int WaitMs(const Module1::Bytes& probe, int baudrate)
{
    // The search opens every port at 8 N 1.
    const RtuLine::Framing framing{static_cast<unsigned>(baudrate)};
    const std::chrono::duration<double, std::milli> onTheLine =
        RtuLine::WireTime(framing, static_cast<double>(probe.size() + ReplyLength(probe))) + RtuLine::FrameGap(framing);
    const int reported = SilenceRuleMs + 2 * cComm::PollIntervalMs;
    return static_cast<int>(std::ceil(onTheLine.count())) + reported + TurnaroundMarginMs;
}

}  // namespace TryWait
