#include "ctl/bus/BusPairing.h"

#include "protocol/ModbusFrames.h"
#include "protocol/RegisterMap.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Vk35Ctl {

std::string_view HeardName(Heard heard)
{
    static constexpr std::array<std::string_view, 7> names{"ok",       "exception", "wrong-crc", "mismatch",
                                                           "timeout",  "unpaired",  "garbage"};
    return names[static_cast<std::size_t>(heard)];
}

void BusPairing::Hear(const HeardFrame& frame, std::chrono::steady_clock::time_point now)
{
    const bool first = !m_heardAny;
    m_heardAny = true;
    const auto request = frame.Cut() ? std::nullopt : ExchangeMeaning::AsRequest(frame.bytes);
    if (m_waiting && Answers(*m_waiting, frame, request.has_value())) {
        Pair(*m_waiting, frame);
        m_waiting.reset();
        return;
    }
    if (m_waiting)
        TimeOut();
    if (request) {
        m_waiting = Waiting{*request, frame, now, first};
        return;
    }
    Unrequested(frame);
}

bool BusPairing::Answers(const Waiting& waiting, const HeardFrame& frame, bool requestShaped)
{
    if (frame.Cut())
        return false;
    // A frame with a wrong CRC where the reply belongs is taken for it, whichever of its bits
    // the line flipped, the station's and the function's included.
    if (!ModbusFrames::CrcRight(frame.bytes))
        return true;
    // A write's reply is its echo, so a request-shaped frame answers only a write of the same
    // register, whatever value it carries; any other is the next request (a read's retry among
    // them), and pairing it would put every later frame out of step.
    if (requestShaped)
        return waiting.request.function == RegisterMap::Function::WriteSingle
               && frame.bytes.size() == waiting.frame.bytes.size()
               && std::equal(frame.bytes.begin(), frame.bytes.begin() + 4, waiting.frame.bytes.begin());
    // Only the station asked answers while a request waits, with whatever function it makes.
    return frame.bytes[0] == waiting.request.station;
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
    if (!ModbusFrames::CrcRight(reply.bytes)) {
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
    // A write's echo looks like the write itself: as the capture's first frame with nothing
    // to answer it, it is the reply to a request sent before the listener came.
    if (waiting.first && waiting.request.function == RegisterMap::Function::WriteSingle) {
        const HeardFrame frame = waiting.frame;
        m_waiting.reset();
        Unrequested(frame);
        return;
    }
    m_events.push_back({Heard::Timeout, waiting.frame.start, waiting.request.station,
                        m_decoder.Asked(waiting.request) + " → 超时 (无回复)", waiting.frame.bytes, {},
                        waiting.frame.length});
    m_waiting.reset();
}

void BusPairing::Unrequested(const HeardFrame& frame)
{
    if (!frame.Cut() && ModbusFrames::CrcRight(frame.bytes)) {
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
