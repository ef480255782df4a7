#pragma once

#include "codec/Module1.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Modbus TCP's framing, for a gateway that stands between this program and an RTU line: the
// MBAP header (transaction id, protocol 0, length, unit id) in front of the PDU, no CRC.
namespace Module1 {

struct MbapFrame {
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;  // the RTU station
    Bytes pdu;
};

// The MBAP form of an RTU frame: its station as the unit id, its PDU, its CRC left off;
// nothing when the frame is too short to hold a function or its CRC is wrong.
std::optional<Bytes> MbapFromRtu(const Bytes& rtu, std::uint16_t transaction);

// The RTU form of an MBAP frame: the unit id as the station, the PDU, a CRC made for it.
Bytes RtuFromMbap(const MbapFrame& frame);

// Cuts MBAP frames out of a TCP stream that may bring them in pieces or several at once.
// A header that cannot be Modbus's (a protocol other than 0, a length outside what a PDU can
// be) means the stream is not MBAP, or has lost its place: everything held is dropped then,
// so what follows is never read from the middle of a frame.
class MbapStream {
public:
    void Push(const std::uint8_t* data, std::size_t size);
    std::optional<MbapFrame> Next();

    // Bytes dropped since the stream began because they were no MBAP frame.
    std::size_t Dropped() const { return m_dropped; }

private:
    Bytes m_held;
    std::size_t m_dropped = 0;
};

}  // namespace Module1
