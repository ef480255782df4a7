#include "rtuline/LineTiming.h"

#include <algorithm>

namespace RtuLine {

namespace {

constexpr double StartAndDataBits = 9;
constexpr double FrameGapCharacters = 3.5;
constexpr std::chrono::nanoseconds ShortestFrameGap = std::chrono::microseconds(1750);

}  // namespace

double BitsPerCharacter(const Framing& framing)
{
    return StartAndDataBits + (framing.parity == Parity::None ? 0 : 1) + framing.stopBits;
}

std::chrono::nanoseconds CharacterTime(const Framing& framing)
{
    return WireTime(framing, 1);
}

std::chrono::nanoseconds WireTime(const Framing& framing, double characters)
{
    const std::chrono::duration<double> seconds(characters * BitsPerCharacter(framing) / framing.baud);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(seconds);
}

std::chrono::nanoseconds FrameGap(const Framing& framing)
{
    return std::max(ShortestFrameGap, WireTime(framing, FrameGapCharacters));
}

}  // namespace RtuLine
