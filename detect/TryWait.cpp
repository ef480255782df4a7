#include "TryWait.h"

#include "RegisterMap.h"
#include "cComm.h"

#include <cmath>

namespace TryWait {

namespace {

// Start bit, eight data bits, one stop bit: the search opens every port at 8 N 1.
constexpr double BitsPerCharacter = 10;
// Address, function, byte count and the CRC around the register words of a read reply.
constexpr std::size_t ReadReplyOverhead = 5;
// cComm reports a reply only once more than this has passed without a byte, and only
// on a poll tick; so the report comes up to one more poll after it.
constexpr int SilenceRuleMs = 100;
// The module recognises the end of a request only after 3.5 characters of silence; the
// margin covers its own processing and a late timer on a busy machine.
constexpr double RequestEndCharacters = 3.5;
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
    const double characterMs = BitsPerCharacter * 1000.0 / baudrate;
    const double onTheLine =
        characterMs * (static_cast<double>(probe.size() + ReplyLength(probe)) + RequestEndCharacters);
    const int reported = SilenceRuleMs + 2 * cComm::PollIntervalMs;
    return static_cast<int>(std::ceil(onTheLine)) + reported + TurnaroundMarginMs;
}

}  // namespace TryWait
