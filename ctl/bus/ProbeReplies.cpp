#include "ctl/bus/ProbeReplies.h"

#include "ctl/bus/FrameCutter.h"
#include "protocol/ExchangeMeaning.h"
#include "protocol/RegisterMap.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

constexpr std::size_t ExceptionLength = 5;
constexpr std::size_t WriteReplyLength = 8;
constexpr std::size_t ReadReplyOverhead = 5;
constexpr std::size_t RequestLength = 8;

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

// A frame from the request's station in answer to its function, refusal included. A read's
// answer is never of a request's length, so another master's read of the same register is not
// taken for one.
bool AnswersRequest(const Module1::Bytes& request, const Module1::Bytes& frame)
{
    const bool read = request[1] != RegisterMap::Function::WriteSingle;
    return frame.size() >= 2 && frame[0] == request[0]
           && (frame[1] == request[1] || frame[1] == (request[1] | RegisterMap::Function::ExceptionFlag))
           && !(read && frame.size() == request.size());
}

// One frame, or bytes that do not fall apart into frames.
ProbeShape OneFrame(const Module1::Bytes& request, const Module1::Bytes& reply)
{
    const std::size_t length = ReplyLength(request);
    if (reply.size() >= 4 && CrcRight(reply, 0, reply.size())) {
        if (!AnswersRequest(request, reply))
            return ProbeShape::Foreign;
        if (reply.size() == ExceptionLength && reply[1] & RegisterMap::Function::ExceptionFlag)
            return ProbeShape::Exception;
        return reply.size() == length && Belongs(request, reply) ? ProbeShape::Reply : ProbeShape::Garbled;
    }
    if (reply.size() == length)
        return ProbeShape::WrongCrc;
    // Where two transmitters drive the pair at once, neither CRC survives; one reply with a
    // stray tail keeps its own.
    if (reply.size() > length && reply.size() < 2 * length && AnswersRequest(request, reply)
        && !CrcRight(reply, 0, length))
        return ProbeShape::Overlap;
    return ProbeShape::Garbled;
}

// Another master's requests inside bytes that do not fall apart into frames, as on a line
// that is never quiet.
int EmbeddedRequests(const Module1::Bytes& bytes)
{
    int found = 0;
    for (std::size_t i = 0; i + RequestLength <= bytes.size();) {
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(i);
        const bool request = ExchangeMeaning::AsRequest(Module1::Bytes(from, from + RequestLength)).has_value();
        found += request ? 1 : 0;
        i += request ? RequestLength : 1;
    }
    return found;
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
    if (probe.reply.empty()) {
        probe.shape = probe.echoed ? ProbeShape::EchoOnly : ProbeShape::Silence;
        return probe;
    }
    const std::vector<Module1::Bytes> frames = SplitGluedFrames(probe.reply);
    if (frames.size() == 1) {
        probe.shape = OneFrame(request, probe.reply);
        probe.foreignFrames = probe.shape == ProbeShape::Foreign ? 1 : 0;
        if (probe.shape == ProbeShape::Garbled || probe.shape == ProbeShape::Overlap)
            if (const int requests = EmbeddedRequests(probe.reply); requests > 0) {
                probe.shape = ProbeShape::Foreign;
                probe.foreignFrames = requests;
            }
        return probe;
    }
    const auto ours = std::count_if(frames.begin(), frames.end(),
                                    [&](const Module1::Bytes& frame) { return AnswersRequest(request, frame); });
    probe.foreignFrames = static_cast<int>(frames.size()) - static_cast<int>(ours);
    if (ours > 1) {
        probe.shape = ProbeShape::Double;
    } else if (ours == 1) {
        const auto own = std::find_if(frames.begin(), frames.end(),
                                      [&](const Module1::Bytes& frame) { return AnswersRequest(request, frame); });
        probe.shape = OneFrame(request, *own);
        probe.reply = *own;
    } else {
        probe.shape = ProbeShape::Foreign;
    }
    return probe;
}

}  // namespace Vk35Ctl
