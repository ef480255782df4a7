#pragma once

#include "codec/Module1.h"

#include <cstdint>
#include <optional>

namespace Vk35Sim {

// Requests out of a byte stream that has no silences to cut at, as a TCP link delivers them:
// a request ends where a whole request of its function's length ends with a right CRC. Bytes
// that begin no such request are dropped one at a time until one does.
class RtuStream {
public:
    void Append(const std::uint8_t* bytes, std::size_t count);
    // The next whole request; nothing while it has not all arrived.
    std::optional<Module1::Bytes> Next();

private:
    Module1::Bytes m_bytes;
};

// A Modbus TCP request: its transaction id and, as the module hears it on the serial side,
// the unit id as station with the PDU and a CRC.
struct MbapRequest {
    std::uint16_t transaction = 0;
    Module1::Bytes rtu;
};

// Requests out of a Modbus TCP stream: each behind its MBAP header.
class MbapStream {
public:
    void Append(const std::uint8_t* bytes, std::size_t count);
    // The next whole request; nothing while it has not all arrived.
    std::optional<MbapRequest> Next();
    // A header no Modbus TCP client sends (another protocol id, an impossible length): the
    // stream cannot be cut any further.
    bool Broken() const { return m_broken; }

private:
    Module1::Bytes m_bytes;
    bool m_broken = false;
};

// An RTU reply behind the MBAP header of its request, without the CRC.
Module1::Bytes MbapReply(std::uint16_t transaction, const Module1::Bytes& rtuReply);

}  // namespace Vk35Sim
