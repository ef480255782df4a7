#pragma once

#include "ctl/bus/FrameCutter.h"
#include "protocol/ExchangeMeaning.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

// What one line of a bus log tells.
enum class Heard {
    Answered,   // a request and its reply
    Refused,    // a request and the module's exception
    WrongCrc,   // a request and a reply whose CRC is wrong
    Mismatch,   // a request and a reply with a right CRC that does not answer it
    Timeout,    // a request with no reply before the next request or the reply window's end
    Unpaired,   // a frame with a right CRC that is neither a request nor a reply
    Garbage,    // bytes that are not a Modbus frame
};

std::string_view HeardName(Heard heard);

struct BusEvent {
    Heard heard;
    std::chrono::system_clock::time_point time;
    std::optional<std::uint8_t> station;
    std::string meaning;  // "读 CH3 模拟量输入类型 → 4~20mA"
    Module1::Bytes request;
    Module1::Bytes reply;
    std::size_t length = 0;  // bytes heard in a garbage run, kept or not
};

// Pairs each request heard on a bus with the frame that answers it and tells both in the
// module's terms. Holds at most one request at a time.
class BusPairing {
public:
    explicit BusPairing(std::chrono::steady_clock::duration replyWindow) : m_replyWindow(replyWindow) {}

    // A frame ended at `now`.
    void Hear(const HeardFrame& frame, std::chrono::steady_clock::time_point now);
    // The request waiting for its reply times out when the reply window has passed.
    void Settle(std::chrono::steady_clock::time_point now);
    // The stream ended: a request still waiting has no reply.
    void Finish();

    std::vector<BusEvent> Take();

private:
    struct Waiting {
        ExchangeMeaning::Request request;
        HeardFrame frame;
        std::chrono::steady_clock::time_point heardAt;
        bool first;  // the capture's first frame
    };

    static bool Answers(const Waiting& waiting, const HeardFrame& frame, bool requestShaped);
    void Pair(const Waiting& waiting, const HeardFrame& reply);
    void TimeOut();
    void Unrequested(const HeardFrame& frame);

    std::chrono::steady_clock::duration m_replyWindow;
    ExchangeMeaning::Decoder m_decoder;
    std::optional<Waiting> m_waiting;
    bool m_heardAny = false;
    std::vector<BusEvent> m_events;
};

}  // namespace Vk35Ctl
