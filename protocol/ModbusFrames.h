#pragma once

#include "codec/Module1.h"

#include <cstddef>
#include <optional>

// What a Modbus RTU frame is on the wire, and how a reply goes with its request: one home for
// the drivers that read a reply, the doctor that probes and the listener that pairs a bus.
namespace ModbusFrames {

// Station, function and CRC: nothing shorter is a frame.
inline constexpr std::size_t ShortestFrame = 4;
// Station, function with the exception flag, the exception code and the CRC.
inline constexpr std::size_t RefusalLength = 5;

// At least a frame's length, closed by its CRC.
bool CrcRight(const Module1::Bytes& frame);
// The same for the `length` bytes from `from`; false where they run past the end.
bool CrcRight(const Module1::Bytes& bytes, std::size_t from, std::size_t length);

// The length of the right reply to a request (its CRC there or not): a read of function 03 or
// 04 answers with a byte count and two bytes a register, a write of function 06 or 16 with
// eight bytes. 0 for a request of another function, or too short to tell.
std::size_t ReplyLength(const Module1::Bytes& request);

// The length of the frame that starts with `start`, as a reply of function 03, 04 or 06 or a
// refusal tells it: nothing while too few bytes have come to tell, 0 for a function no reply
// here carries.
std::optional<std::size_t> LengthFromStart(const Module1::Bytes& start);

enum class Fit {
    Reply,      // the request's own answer: a read's byte count for the registers asked, a write's echo
    Refusal,    // the module's exception for it
    Malformed,  // from its station for its function, but neither of those
    Other,      // an answer to something else: another station or function, or another master's
                // request for the same registers
};

// How a frame stands to a request; the CRC is the caller's to check. The frame must come from
// the request's station, except that a request to station 0 reaches whichever module is
// alone on the line, which may answer under its own address.
Fit FitOf(const Module1::Bytes& request, const Module1::Bytes& frame);

}  // namespace ModbusFrames
