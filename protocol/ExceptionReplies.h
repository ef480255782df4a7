#pragma once

#include "codec/Module1.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A module's refusal of a request: the function it refused and why.
namespace ExceptionReplies {

struct ExceptionReply {
    std::uint8_t function;  // without the exception flag
    std::uint8_t code;
};

// The refusal a frame carries: its function byte has the exception flag and it holds the
// exception code before its CRC. Any other frame is a plain reply.
std::optional<ExceptionReply> AsException(const Module1::Bytes& frame);

// "非法功能", "非法数据地址", "非法数据值", "从站设备故障", a gateway's "网关路径不可用" (0A) and
// "网关目标设备无响应" (0B), or "未知异常" for a code no module or gateway here sends.
std::string_view Meaning(std::uint8_t code);

// The monitor's line for a refusal: "异常响应: 功能码 03, 异常码 02 (非法数据地址)".
std::string MonitorLine(const ExceptionReply& refusal);

}  // namespace ExceptionReplies
