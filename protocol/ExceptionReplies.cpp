#include "protocol/ExceptionReplies.h"

#include "protocol/RegisterMap.h"

#include <array>
#include <cstdio>

namespace ExceptionReplies {

namespace {

constexpr std::size_t FunctionPosition = 1;
constexpr std::size_t CodePosition = 2;
constexpr std::size_t CrcSize = 2;

constexpr std::array<std::string_view, 4> Meanings{"非法功能", "非法数据地址", "非法数据值", "从站设备故障"};

}  // namespace

std::optional<ExceptionReply> AsException(const Module1::Bytes& frame)
{
    if (frame.size() < CodePosition + 1 + CrcSize)
        return std::nullopt;
    const std::uint8_t function = frame[FunctionPosition];
    if ((function & RegisterMap::Function::ExceptionFlag) == 0)
        return std::nullopt;
    return ExceptionReply{static_cast<std::uint8_t>(function & ~RegisterMap::Function::ExceptionFlag),
                          frame[CodePosition]};
}

std::string_view Meaning(std::uint8_t code)
{
    if (code >= 1 && code <= Meanings.size())
        return Meanings[code - 1];
    return "未知异常";
}

std::string MonitorLine(const ExceptionReply& refusal)
{
    char numbers[40];
    std::snprintf(numbers, sizeof numbers, "功能码 %02X, 异常码 %02X", refusal.function, refusal.code);
    return "异常响应: " + std::string(numbers) + " (" + std::string(Meaning(refusal.code)) + ")";
}

}  // namespace ExceptionReplies
