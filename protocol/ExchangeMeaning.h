#pragma once

#include "codec/Module1.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One Modbus exchange told in the module's own terms, as a person reading a bus would
// want it: "站1 读 CH3 模拟量输入类型 → 4~20mA". Registers the module does not have, and
// functions it does not know, are told as plain Modbus.
namespace ExchangeMeaning {

// A request of function 03, 04 or 06, eight bytes, or of function 16, which the module does
// not know but other devices on its bus may: a right CRC either way.
struct Request {
    std::uint8_t station = 0;
    std::uint8_t function = 0;
    std::uint16_t reg = 0;
    std::uint16_t countOrValue = 0;   // registers read or written, or the value written
    std::vector<std::uint16_t> values{};  // what a write of several registers carries
};

std::optional<Request> AsRequest(const Module1::Bytes& frame);

enum class Verdict { Answered, Refused, Mismatch };

struct Told {
    std::string asked;     // "读 CH3 模拟量输入类型"
    std::string answered;  // "4~20mA", "确认", "异常 02 (非法数据地址)"
    Verdict verdict = Verdict::Answered;
};

// Decodes exchanges one after another. It remembers each channel's analog input type as the
// bus reveals it, so a raw AD value read later is also shown in volts or mA.
class Decoder {
public:
    // What a request asks, with nothing known of its reply.
    std::string Asked(const Request& request) const;

    // The request and its reply, whose CRC the caller has found right.
    Told Tell(const Request& request, const Module1::Bytes& reply);

private:
    std::map<std::pair<std::uint8_t, int>, std::uint8_t> m_analogTypes;  // by station and channel
};

}  // namespace ExchangeMeaning
