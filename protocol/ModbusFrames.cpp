#include "protocol/ModbusFrames.h"

#include "protocol/RegisterMap.h"

#include <algorithm>

namespace ModbusFrames {

namespace {

namespace Fn = RegisterMap::Function;

constexpr std::uint8_t AnyStation = 0;
constexpr std::uint8_t WriteMultiple = 0x10;
constexpr std::size_t ReadReplyOverhead = 5;  // station, function, byte count, CRC
constexpr std::size_t WriteReplyLength = 8;   // station, function, register, value or count, CRC
constexpr std::size_t RequestLength = 8;
constexpr std::size_t ByteCountAt = 2;
constexpr std::size_t RegisterAt = 2;
constexpr std::size_t CountAt = 4;
constexpr std::size_t RegisterAndValue = 4;

bool IsRead(std::uint8_t function)
{
    return function == Fn::ReadHolding || function == Fn::ReadInput;
}

bool IsWrite(std::uint8_t function)
{
    return function == Fn::WriteSingle || function == WriteMultiple;
}

}  // namespace

bool CrcRight(const Module1::Bytes& frame)
{
    return frame.size() >= ShortestFrame && Module1::CheckFrameCrc(frame, static_cast<int>(frame.size()));
}

bool CrcRight(const Module1::Bytes& bytes, std::size_t from, std::size_t length)
{
    if (length < ShortestFrame || from > bytes.size() || length > bytes.size() - from)
        return false;
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
    return Module1::CheckFrameCrc(Module1::Bytes(first, first + static_cast<std::ptrdiff_t>(length)),
                                  static_cast<int>(length));
}

std::size_t ReplyLength(const Module1::Bytes& request)
{
    if (request.size() < CountAt + 2)
        return 0;
    if (IsRead(request[1]))
        return ReadReplyOverhead + 2u * static_cast<std::size_t>(request[CountAt] << 8 | request[CountAt + 1]);
    return IsWrite(request[1]) ? WriteReplyLength : 0;
}

std::optional<std::size_t> LengthFromStart(const Module1::Bytes& start)
{
    if (start.size() < 2)
        return std::nullopt;
    const std::uint8_t function = start[1];
    if (function & Fn::ExceptionFlag)
        return RefusalLength;
    if (function == Fn::WriteSingle)
        return WriteReplyLength;
    if (!IsRead(function))
        return 0;
    if (start.size() <= ByteCountAt)
        return std::nullopt;
    return ReadReplyOverhead + start[ByteCountAt];
}

Fit FitOf(const Module1::Bytes& request, const Module1::Bytes& frame)
{
    if (request.size() < 2 || frame.size() < 2)
        return Fit::Other;
    const std::uint8_t function = request[1];
    const bool station = frame[0] == request[0] || request[0] == AnyStation;
    const bool refused = frame[1] == (function | Fn::ExceptionFlag);
    // A read's answer is never of a request's length: that is another master asking too.
    if (!station || (frame[1] != function && !refused) || (IsRead(function) && frame.size() == RequestLength))
        return Fit::Other;
    if (refused)
        return frame.size() == RefusalLength ? Fit::Refusal : Fit::Malformed;
    const std::size_t length = ReplyLength(request);
    if (length == 0 || frame.size() != length)
        return Fit::Malformed;
    if (IsRead(function))
        return frame[ByteCountAt] == length - ReadReplyOverhead ? Fit::Reply : Fit::Malformed;
    const auto asked = request.begin() + RegisterAt;
    return std::equal(asked, asked + RegisterAndValue, frame.begin() + RegisterAt) ? Fit::Reply : Fit::Malformed;
}

}  // namespace ModbusFrames
