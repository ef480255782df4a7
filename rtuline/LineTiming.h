#pragma once

#include <chrono>
#include <cstddef>

// How long things take on an RTU line of eight data bits.
namespace RtuLine {

enum class Parity { None, Odd, Even };

struct Framing {
    unsigned baud = 9600;
    Parity parity = Parity::None;
    double stopBits = 1;  // 1, 1.5 or 2
};

// Start bit, eight data bits, the parity bit if any, the stop bits.
double BitsPerCharacter(const Framing& framing);

std::chrono::nanoseconds CharacterTime(const Framing& framing);

// `characters` characters sent back to back.
std::chrono::nanoseconds WireTime(const Framing& framing, double characters);

// The silence that ends a frame: 3.5 character times, never less than the fixed 1.75 ms that
// lines above 19200 baud use.
std::chrono::nanoseconds FrameGap(const Framing& framing);

}  // namespace RtuLine
