#include "ctl/ProbeReplies.h"

#include "protocol/RegisterMap.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

constexpr std::size_t ExceptionLength = 5;
constexpr std::size_t WriteReplyLength = 8;
constexpr std::size_t ReadReplyOverhead = 5;

bool CrcRight(const Module1::Bytes& bytes, std::size_t from, std::size_t length)
{
    if (length < 4 || from + length > bytes.size())
        return false;
    const Module1::Bytes piece(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                               bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
    return Module1::CheckFrameCrc(piece, static_cast<int>(length));
}

// A reply with a right CRC that belongs to the request: station, function and, for a read,
// the byte count; a write's reply is its echo.
bool Belongs(const Module1::Bytes& request, const Module1::Bytes& reply)
{
    if (reply[0] != request[0] || reply[1] != request[1])
        return false;
    if (request[1] == RegisterMap::Function::WriteSingle)
        return std::equal(request.begin(), request.end(), reply.begin());
    return reply[2] == ReplyLength(request) - ReadReplyOverhead;
}

}  // namespace

std::size_t ReplyLength(const Module1::Bytes& request)
{
    if (request.size() < 6 || request[1] == RegisterMap::Function::WriteSingle)
        return WriteReplyLength;
    return ReadReplyOverhead + 2u * static_cast<std::size_t>(request[4] << 8 | request[5]);
}

ProbeReply ClassifyProbe(const Module1::Bytes& request, const Module1::Bytes& heard)
{
    ProbeReply probe;
    probe.echoed = heard.size() >= request.size() && std::equal(request.begin(), request.end(), heard.begin());
    probe.reply.assign(heard.begin() + static_cast<std::ptrdiff_t>(probe.echoed ? request.size() : 0), heard.end());
    const Module1::Bytes& reply = probe.reply;
    const std::size_t length = ReplyLength(request);

    if (reply.empty()) {
        probe.shape = probe.echoed ? ProbeShape::EchoOnly : ProbeShape::Silence;
    } else if (reply.size() == ExceptionLength && reply[0] == request[0]
               && reply[1] == (request[1] | RegisterMap::Function::ExceptionFlag) && CrcRight(reply, 0, ExceptionLength)) {
        probe.shape = ProbeShape::Exception;
    } else if (reply.size() == length) {
        probe.shape = !CrcRight(reply, 0, length) ? ProbeShape::WrongCrc
                      : Belongs(request, reply)   ? ProbeShape::Reply
                                                  : ProbeShape::Garbled;
    } else if (reply.size() > length && CrcRight(reply, 0, length) && Belongs(request, reply)
               && CrcRight(reply, length, reply.size() - length)) {
        probe.shape = ProbeShape::Double;
    } else {
        probe.shape = ProbeShape::Garbled;
    }
    return probe;
}

}  // namespace Vk35Ctl
