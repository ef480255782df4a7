#include "protocol/ExceptionReplies.h"

#include "protocol/RegisterMap.h"

#include <array>
#include <cstdio>

namespace ExceptionReplies {

namespace {

constexpr std::size_t FunctionPosition = 1;
constexpr std::size_t CodePosition = 2;
constexpr std::size_t CrcSize = 2;

struct Named {
    std::uint8_t code;
    std::string_view meaning;
};

// The codes a module names, and the two a Modbus gateway sends for a module behind it.
constexpr std::array<Named, 6> Meanings{{
    {0x01, "非法功能"},
    {0x02, "非法数据地址"},
    {0x03, "非法数据值"},
    {0x04, "从站设备故障"},
    {0x0A, "网关路径不可用"},
    {0x0B, "网关目标设备无响应"},
}};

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
    for (const Named& named : Meanings)
        if (named.code == code)
            return named.meaning;
    return "未知异常";
}

std::string MonitorLine(const ExceptionReply& refusal)
{
    char numbers[40];
    std::snprintf(numbers, sizeof numbers, "功能码 %02X, 异常码 %02X", refusal.function, refusal.code);
    return "异常响应: " + std::string(numbers) + " (" + std::string(Meaning(refusal.code)) + ")";
}

}  // namespace ExceptionReplies
