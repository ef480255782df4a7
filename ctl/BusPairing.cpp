#include "ctl/BusPairing.h"

#include "protocol/RegisterMap.h"

#include <array>
#include <utility>

namespace Vk35Ctl {

namespace {

bool CrcRight(const Module1::Bytes& frame)
{
    return frame.size() >= 4 && Module1::CheckFrameCrc(frame, static_cast<int>(frame.size()));
}

}  // namespace

std::string_view HeardName(Heard heard)
{
    static constexpr std::array<std::string_view, 7> names{"ok",       "exception", "wrong-crc", "mismatch",
                                                           "timeout",  "unpaired",  "garbage"};
    return names[static_cast<std::size_t>(heard)];
}

void BusPairing::Hear(const HeardFrame& frame, std::chrono::steady_clock::time_point now)
{
    const auto request = frame.Cut() ? std::nullopt : ExchangeMeaning::AsRequest(frame.bytes);
    // A write's reply is its echo, so a request-shaped frame answers only a write, and only as
    // the same frame; any other is the next request (a read's retry among them), and pairing it
    // would put every later frame out of step.
    const bool echo = m_waiting && m_waiting->request.function == RegisterMap::Function::WriteSingle
                      && frame.bytes == m_waiting->frame.bytes;
    // A frame with a wrong CRC where the reply belongs is taken for it, whichever of its bits
    // the line flipped, the station's and the function's included.
    const bool damaged = !frame.Cut() && !CrcRight(frame.bytes);
    const bool answers = m_waiting && !frame.Cut()
                         && (damaged || (ExchangeMeaning::Answers(m_waiting->request, frame.bytes) && (!request || echo)));
    if (answers) {
        Pair(*m_waiting, frame);
        m_waiting.reset();
        return;
    }
    if (m_waiting)
        TimeOut();
    if (request) {
        m_waiting = Waiting{*request, frame, now};
        return;
    }
    Unrequested(frame);
}

void BusPairing::Settle(std::chrono::steady_clock::time_point now)
{
    if (m_waiting && now - m_waiting->heardAt >= m_replyWindow)
        TimeOut();
}

void BusPairing::Finish()
{
    if (m_waiting)
        TimeOut();
}

std::vector<BusEvent> BusPairing::Take()
{
    return std::exchange(m_events, {});
}

void BusPairing::Pair(const Waiting& waiting, const HeardFrame& reply)
{
    BusEvent event{Heard::WrongCrc, waiting.frame.start, waiting.request.station, {}, waiting.frame.bytes,
                   reply.bytes, reply.length};
    if (!CrcRight(reply.bytes)) {
        event.meaning = m_decoder.Asked(waiting.request) + " → CRC 错误";
    } else {
        const ExchangeMeaning::Told told = m_decoder.Tell(waiting.request, reply.bytes);
        event.meaning = told.asked + " → " + told.answered;
        event.heard = told.verdict == ExchangeMeaning::Verdict::Answered ? Heard::Answered
                      : told.verdict == ExchangeMeaning::Verdict::Refused ? Heard::Refused
                                                                          : Heard::Mismatch;
    }
    m_events.push_back(std::move(event));
}

void BusPairing::TimeOut()
{
    const Waiting& waiting = *m_waiting;
    m_events.push_back({Heard::Timeout, waiting.frame.start, waiting.request.station,
                        m_decoder.Asked(waiting.request) + " → 超时 (无回复)", waiting.frame.bytes, {},
                        waiting.frame.length});
    m_waiting.reset();
}

void BusPairing::Unrequested(const HeardFrame& frame)
{
    if (!frame.Cut() && CrcRight(frame.bytes)) {
        m_events.push_back({Heard::Unpaired, frame.start, frame.bytes[0],
                            "未配对的帧: " + Module1::BytesToHexText(frame.bytes), {}, frame.bytes, frame.length});
        return;
    }
    const std::string shown = Module1::BytesToHexText(frame.bytes) + (frame.Cut() ? " …" : "");
    m_events.push_back({Heard::Garbage, frame.start, std::nullopt,
                        "无法识别的 " + std::to_string(frame.length) + " 字节: " + shown, {}, frame.bytes,
                        frame.length});
}

}  // namespace Vk35Ctl
