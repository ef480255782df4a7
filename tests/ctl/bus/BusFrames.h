#pragma once

#include "codec/Module1.h"

// Frames of a bus that the bus tests share: doctor's read of the station address, the
// module's reply, and another master's read.
namespace BusFrames {

inline Module1::Bytes Framed(Module1::Bytes bytes)
{
    return Module1::AppendCrc(std::move(bytes));
}

inline Module1::Bytes Joined(Module1::Bytes first, const Module1::Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline const Module1::Bytes ReadStation = Framed({1, 0x03, 0x00, 0x1E, 0x00, 0x01});
inline const Module1::Bytes StationReply = Framed({1, 0x03, 0x02, 0x00, 0x01});
// Another master's read of the module's temperature.
inline const Module1::Bytes OtherMastersRead = Framed({1, 0x03, 0x00, 0x20, 0x00, 0x01});

}  // namespace BusFrames
