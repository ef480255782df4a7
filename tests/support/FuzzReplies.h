#pragma once

#include "codec/Module1.h"
#include "protocol/GuardCodes.h"
#include "protocol/RegisterMap.h"

#include <cstdint>
#include <map>
#include <random>
#include <vector>

// Random replies for fuzzing the decoders: any length up to 300 bytes, random bytes with,
// half the time, a word that takes a decoder down a rarer road where a value sits, the
// exception flag cleared half the time, and a right CRC half the time.
class FuzzReplies {
public:
    static constexpr std::size_t LongestFrame = 300;

    explicit FuzzReplies(std::uint32_t seed) : m_random(seed) {}

    Module1::Bytes Next()
    {
        Module1::Bytes body(Below(LongestFrame + 1));
        for (auto& b : body)
            b = static_cast<std::uint8_t>(Below(256));
        if (Below(2) && body.size() >= 4) {
            const std::uint16_t word = TellingWords[Below(TellingWords.size())];
            const std::size_t at = 3 + Below(2);
            if (at + 1 < body.size()) {
                body[at] = static_cast<std::uint8_t>(word >> 8);
                body[at + 1] = static_cast<std::uint8_t>(word & 0xFF);
            }
        }
        if (Below(2) && body.size() >= 2)
            body[1] &= 0x7F;
        const Module1::Bytes candidate = Below(2) ? Module1::AppendCrc(body) : body;
        // Exactly its size, so a read past its end lands outside the allocation.
        return Module1::Bytes(candidate.begin(), candidate.end());
    }

    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(m_random() % bound); }

    // -2..6: the six analog types, nothing chosen, and positions no list has.
    int AnalogPosition() { return static_cast<int>(Below(9)) - 2; }

    // Words that take the decoders down their rarer roads.
    static inline const std::vector<std::uint16_t> TellingWords{
        RegisterMap::NevraOpenCircuit, RegisterMap::NevraOverRange, 0xF800, GuardCodes::ResetCode, 0x0008, 0x000C,
        0x0025, 0x0042, 0x0017, 0x0000, 0xFFFF, 0x7FFF, 0x8000, 0x0001};

private:
    std::mt19937 m_random;
};

namespace FuzzKinds {

namespace Kind = RegisterMap::Kind;

// The frame size each decoded kind needs: the bytes it reads and the CRC after them.
inline const std::map<int, std::size_t> NeededSize{
    {Kind::Ch1, 7},            {Kind::Ch2, 7},          {Kind::Ch3, 7},
    {Kind::Ch4, 7},            {Kind::Ch5, 7},          {Kind::Ch6, 7},
    {Kind::Ch7, 7},            {Kind::Ch8, 7},          {Kind::ModuleTemperature, 7},
    {Kind::AllChannels, 21},   {Kind::CommReset, 8},    {Kind::StationAddress, 7},
    {Kind::ModuleBaudRate, 7}, {Kind::RandomId, 7},     {Kind::SensorType, 7},
    {Kind::AnalogType, 7},     {Kind::Calibration, 7},  {Kind::StopBits, 7},
    {Kind::Parity, 7},         {Kind::UpperLimit, 7},   {Kind::LowerLimit, 7},
    {Kind::AnalogEnable, 7},   {Kind::SensorEnable, 7}, {Kind::AdProtocol1, 7},
    {Kind::AdProtocol2, 7},    {Kind::AdNevra, 7},
};

// Every decoded kind, the writes' kind 0 and kinds no request uses.
inline std::vector<int> All()
{
    std::vector<int> kinds{Kind::Write, 1, 16, 63, 99, -7};
    for (const auto& entry : NeededSize)
        kinds.push_back(entry.first);
    return kinds;
}

// True when a frame of this size to a request of this kind holds all its decoder reads.
inline bool Holds(int kind, std::size_t size)
{
    const auto needed = NeededSize.find(kind);
    return needed != NeededSize.end() && size >= needed->second;
}

inline bool IsRefusal(const Module1::Bytes& frame)
{
    return frame.size() >= 5 && (frame[1] & RegisterMap::Function::ExceptionFlag);
}

}  // namespace FuzzKinds
