/*
 * Sorts the bytes heard after one request into a ProbeShape. ClassifyProbe strips a leading echo
 * of the request, then lets SplitGluedFrames break the rest into frames. A single piece is judged
 * by OneFrame from its CRC, its length and how it fits the request. Several pieces are split into
 * those that answer the request and foreign ones. A garbled or overlapping single piece is also
 * scanned for 8-byte requests, so that a line busy with another master's traffic reads as Foreign
 * rather than as noise.
 */
#include "ctl/bus/ProbeReplies.h"

#include "ctl/bus/FrameCutter.h"
#include "protocol/ExchangeMeaning.h"
#include "protocol/ModbusFrames.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

using ModbusFrames::Fit;

// The length of the requests EmbeddedRequests looks for; only windows of exactly this many bytes
// are tried.
constexpr std::size_t RequestLength = 8;

// A frame from the request's station in answer to its function, refusal included.
bool AnswersRequest(const Module1::Bytes& request, const Module1::Bytes& frame)
{
    // Only Fit::Other fails to answer, so a refusal or a malformed frame from the right station
    // and function still counts as ours.
    return ModbusFrames::FitOf(request, frame) != Fit::Other;
}

// One frame, or bytes that do not fall apart into frames.
ProbeShape OneFrame(const Module1::Bytes& request, const Module1::Bytes& reply)
{
    const std::size_t length = ModbusFrames::ReplyLength(request);
    // A right CRC over the whole reply settles the shape by its fit alone, whatever its length;
    // only a wrong CRC reaches the length tests below.
    if (ModbusFrames::CrcRight(reply)) {
        switch (ModbusFrames::FitOf(request, reply)) {
        case Fit::Reply: return ProbeShape::Reply;
        case Fit::Refusal: return ProbeShape::Exception;
        case Fit::Malformed: return ProbeShape::Garbled;
        case Fit::Other: return ProbeShape::Foreign;
        }
    }
    if (reply.size() == length)
        return ProbeShape::WrongCrc;
    // Where two transmitters drive the pair at once, neither CRC survives; one reply with a
    // stray tail keeps its own.
    if (reply.size() > length && reply.size() < 2 * length && AnswersRequest(request, reply)
        && !ModbusFrames::CrcRight(reply, 0, length))
        return ProbeShape::Overlap;
    // Too short, twice the reply's length or longer, a start that answers nothing, or a reply
    // whose own CRC holds with bytes behind it.
    return ProbeShape::Garbled;
}

// Another master's requests inside bytes that do not fall apart into frames, as on a line
// that is never quiet.
int EmbeddedRequests(const Module1::Bytes& bytes)
{
    int found = 0;
    // Slides one byte at a time, but jumps past a window that reads as a request so it is not
    // counted twice: with requests at 3 and 11 in 20 bytes, windows 0 to 2 fail, 3 hits, 11 hits,
    // and 19 stops the loop, giving 2.
    for (std::size_t i = 0; i + RequestLength <= bytes.size();) {
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(i);
        const bool request = ExchangeMeaning::AsRequest(Module1::Bytes(from, from + RequestLength)).has_value();
        found += request ? 1 : 0;
        i += request ? RequestLength : 1;
    }
    return found;
}

}  // namespace

ProbeReply ClassifyProbe(const Module1::Bytes& request, const Module1::Bytes& heard)
{
    ProbeReply probe;
    // Only a whole echo at the very start is stripped; a partial echo stays in the reply and is
    // judged with it.
    probe.echoed = heard.size() >= request.size() && std::equal(request.begin(), request.end(), heard.begin());
    probe.reply.assign(heard.begin() + static_cast<std::ptrdiff_t>(probe.echoed ? request.size() : 0), heard.end());
    if (probe.reply.empty()) {
        probe.shape = probe.echoed ? ProbeShape::EchoOnly : ProbeShape::Silence;
        return probe;
    }
    const std::vector<Module1::Bytes> frames = SplitGluedFrames(probe.reply);
    // The whole reply goes to OneFrame, and a foreign request is counted only when that one frame
    // is Foreign and parses as a request.
    if (frames.size() == 1) {
        probe.shape = OneFrame(request, probe.reply);
        probe.foreignFrames = probe.shape == ProbeShape::Foreign ? 1 : 0;
        probe.foreignRequests = probe.foreignFrames > 0 && ExchangeMeaning::AsRequest(probe.reply) ? 1 : 0;
        // Requests found inside noise turn Garbled or Overlap into Foreign, and the number found
        // replaces both counts.
        if (probe.shape == ProbeShape::Garbled || probe.shape == ProbeShape::Overlap)
            if (const int requests = EmbeddedRequests(probe.reply); requests > 0) {
                probe.shape = ProbeShape::Foreign;
                probe.foreignFrames = requests;
                probe.foreignRequests = requests;
            }
        return probe;
    }
    const auto ours = std::count_if(frames.begin(), frames.end(),
                                    [&](const Module1::Bytes& frame) { return AnswersRequest(request, frame); });
    probe.foreignFrames = static_cast<int>(frames.size()) - static_cast<int>(ours);
    probe.foreignRequests = static_cast<int>(
        std::count_if(frames.begin(), frames.end(), [&](const Module1::Bytes& frame) {
            return !AnswersRequest(request, frame) && ExchangeMeaning::AsRequest(frame).has_value();
        }));
    // With exactly one answering frame, that frame becomes the reply and decides the shape, and
    // the other frames are only counted; with none, every frame was someone else's.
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
