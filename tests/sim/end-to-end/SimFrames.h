#pragma once

#include "codec/Module1.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// Frames and waits for the tests that talk to vk35-sim as a tool would.
namespace SimFrames {

using namespace std::chrono_literals;

// Limits far beyond any reply's time, so a slow machine never fails a test.
inline constexpr auto ReplyLimit = 5s;
// How long a module that stays silent is listened to.
inline constexpr auto SilenceSpell = 400ms;

// The frame of a request or reply written as hex, with its CRC appended.
inline Module1::Bytes Frame(const std::string& text)
{
    return Module1::AppendCrc(Module1::HexTextToBytes(text).value());
}

inline std::string Hex(const Module1::Bytes& bytes)
{
    return Module1::BytesToHexText(bytes);
}

inline std::string HexWord(std::uint16_t word)
{
    char text[6];
    std::snprintf(text, sizeof text, "%02X %02X", word >> 8, word & 0xFF);
    return text;
}

}  // namespace SimFrames
