#include "protocol/ExchangeMeaning.h"

#include "protocol/AdConversions.h"
#include "protocol/ExceptionReplies.h"
#include "protocol/ModbusFrames.h"
#include "protocol/RegisterMap.h"
#include "protocol/RegisterTable.h"
#include "protocol/ReplyValues.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ExchangeMeaning {

namespace {

namespace Fn = RegisterMap::Function;
using RegisterTable::Family;
using RegisterTable::Shape;

constexpr std::size_t RequestSize = 8;
// Write multiple registers: station, function, register, count, byte count, values, CRC.
constexpr std::uint8_t WriteMultiple = 0x10;
constexpr std::size_t WriteMultipleOverhead = 9;
constexpr std::uint16_t MostWrittenAtOnce = 123;

// A register the module has, as reached by a function.
struct Known {
    const Family* family;
    int channel;  // -1 for a single register

    std::string Name() const
    {
        if (channel < 0)
            return std::string(family->before);
        return std::string(family->before) + "CH" + std::to_string(channel + 1) + std::string(family->after);
    }
};

std::optional<Known> Find(std::uint8_t function, std::uint16_t reg)
{
    for (const Family& family : RegisterTable::Families) {
        const bool reached = function == Fn::WriteSingle ? family.writable : family.readFunction == function;
        const int span = family.perChannel ? RegisterMap::ChannelCount : 1;
        if (reached && reg >= family.base && reg < family.base + span)
            return Known{&family, family.perChannel ? reg - family.base : -1};
    }
    return std::nullopt;
}

std::string Hex(unsigned value, int digits)
{
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

template <std::size_t N>
std::string ListEntry(const std::array<std::string_view, N>& entries, std::uint16_t value)
{
    const unsigned position = value & 0xFF;
    return position < N ? std::string(entries[position]) : "列表外 " + std::to_string(position);
}

template <std::size_t N>
std::string TypeName(const std::array<RegisterMap::TypeEntry, N>& types, std::uint16_t value)
{
    const auto code = static_cast<std::uint8_t>(value & 0xFF);
    const auto found = std::find_if(types.begin(), types.end(), [&](const auto& type) { return type.code == code; });
    return found != types.end() ? std::string(found->name) : "未知代码 0x" + Hex(code, 2);
}

std::string TenthsOf(std::uint16_t value)
{
    float tenths = 0;
    ReplyValues::byte_to_Integer(tenths, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF));
    return ReplyValues::TenthsText(tenths);
}

int AnalogPosition(std::optional<std::uint8_t> code)
{
    std::int16_t position = -1;
    if (code)
        RegisterMap::Analog_type_to_ListIndex(*code, position);
    return position;
}

// The raw value, and in the channel's unit when its analog type is known.
std::string AdText(AdConversions::Format format, std::uint16_t raw, std::optional<std::uint8_t> analogType)
{
    const auto converted = AdConversions::ValueText(format, raw, AnalogPosition(analogType));
    return converted ? std::to_string(raw) + " (" + *converted + ")" : std::to_string(raw);
}

std::string ValueText(Shape shape, std::uint16_t value, std::optional<std::uint8_t> analogType)
{
    switch (shape) {
    case Shape::Measured:
        return static_cast<std::int16_t>(value) == RegisterMap::MeasurementError ? "错误" : TenthsOf(value);
    case Shape::Limit:
    case Shape::Calibration: return TenthsOf(value);
    case Shape::Station:
    case Shape::Number: return std::to_string(value);
    case Shape::BaudRate: return ListEntry(RegisterMap::ModuleBaudRates, value);
    case Shape::StopBits: return ListEntry(RegisterMap::StopBitEntries, value);
    case Shape::Parity: return ListEntry(RegisterMap::ParityEntries, value);
    case Shape::AnalogType: return TypeName(RegisterMap::AnalogTypes, value);
    case Shape::SensorType: return TypeName(RegisterMap::SensorTypes, value);
    case Shape::Enable: return ListEntry(RegisterMap::EnableEntries, value);
    case Shape::AdProtocol1: return AdText(AdConversions::Format::Protocol1, value, analogType);
    case Shape::AdProtocol2: return AdText(AdConversions::Format::Protocol2, value, analogType);
    case Shape::AdNevra: return AdText(AdConversions::Format::Nevra, value, analogType);
    case Shape::Guarded: break;
    }
    return "0x" + Hex(value, 4);
}

std::string RawRequest(const Request& request)
{
    if (request.function == WriteMultiple) {
        std::string text =
            "功能10 寄存器 0x" + Hex(request.reg, 4) + " 数量 " + std::to_string(request.countOrValue) + " 值";
        for (const std::uint16_t value : request.values)
            text += " 0x" + Hex(value, 4);
        return text;
    }
    const std::string what = request.function == Fn::WriteSingle ? " 值 0x" : " 数量 ";
    const std::string amount = request.function == Fn::WriteSingle ? Hex(request.countOrValue, 4)
                                                                   : std::to_string(request.countOrValue);
    return "功能" + Hex(request.function, 2) + " 寄存器 0x" + Hex(request.reg, 4) + what + amount;
}

std::uint16_t WordAt(const Module1::Bytes& frame, std::size_t position)
{
    return ReplyValues::Word(frame[position], frame[position + 1]);
}

// The registers a read asks for, when the module has every one of them.
std::optional<std::vector<Known>> KnownBlock(const Request& request)
{
    std::vector<Known> block;
    for (unsigned i = 0; i < request.countOrValue; ++i) {
        if (request.reg + i > 0xFFFF)
            return std::nullopt;
        const auto known = Find(request.function, static_cast<std::uint16_t>(request.reg + i));
        if (!known)
            return std::nullopt;
        block.push_back(*known);
    }
    if (block.empty())
        return std::nullopt;
    return block;
}

// The request's station, function, register and count or value, as its frame starts.
Module1::Bytes Head(const Request& request)
{
    return {request.station,
            request.function,
            static_cast<std::uint8_t>(request.reg >> 8),
            static_cast<std::uint8_t>(request.reg & 0xFF),
            static_cast<std::uint8_t>(request.countOrValue >> 8),
            static_cast<std::uint8_t>(request.countOrValue & 0xFF)};
}

std::optional<Request> AsWriteMultiple(const Module1::Bytes& frame)
{
    if (frame.size() < WriteMultipleOverhead + 2 || frame[1] != WriteMultiple)
        return std::nullopt;
    const std::uint16_t count = WordAt(frame, 4);
    if (count == 0 || count > MostWrittenAtOnce || frame[6] != count * 2
        || frame.size() != WriteMultipleOverhead + std::size_t{count} * 2)
        return std::nullopt;
    Request request{frame[0], WriteMultiple, WordAt(frame, 2), count};
    for (std::size_t i = 0; i < count; ++i)
        request.values.push_back(WordAt(frame, 7 + 2 * i));
    return request;
}

}  // namespace

std::optional<Request> AsRequest(const Module1::Bytes& frame)
{
    if (!ModbusFrames::CrcRight(frame))
        return std::nullopt;
    if (const auto several = AsWriteMultiple(frame))
        return several;
    if (frame.size() != RequestSize)
        return std::nullopt;
    const std::uint8_t function = frame[1];
    if (function != Fn::ReadHolding && function != Fn::ReadInput && function != Fn::WriteSingle)
        return std::nullopt;
    return Request{frame[0], function, WordAt(frame, 2), WordAt(frame, 4)};
}

std::string Decoder::Asked(const Request& request) const
{
    if (request.function == WriteMultiple)
        return RawRequest(request);
    if (request.function == Fn::WriteSingle) {
        const auto known = Find(request.function, request.reg);
        if (!known)
            return RawRequest(request);
        const Family& family = *known->family;
        if (family.shape == Shape::Guarded && request.countOrValue == family.guardCode)
            return "写 " + known->Name();
        return "写 " + known->Name() + " = " + ValueText(family.shape, request.countOrValue, std::nullopt);
    }
    const auto block = KnownBlock(request);
    if (!block)
        return RawRequest(request);
    if (block->size() == 1)
        return "读 " + block->front().Name();
    return "读 " + block->front().Name() + "~" + block->back().Name();
}

Told Decoder::Tell(const Request& request, const Module1::Bytes& reply)
{
    Told told{Asked(request), {}, Verdict::Answered};
    const ModbusFrames::Fit fit = ModbusFrames::FitOf(Head(request), reply);
    if (const auto refusal = ExceptionReplies::AsException(reply); refusal && fit == ModbusFrames::Fit::Refusal) {
        told.answered = "异常 " + Hex(refusal->code, 2) + " (" + std::string(ExceptionReplies::Meaning(refusal->code)) + ")";
        told.verdict = Verdict::Refused;
        return told;
    }
    if (fit != ModbusFrames::Fit::Reply) {
        told.answered = "回复不符: " + Module1::BytesToHexText(reply);
        told.verdict = Verdict::Mismatch;
        return told;
    }

    if (request.function == WriteMultiple || request.function == Fn::WriteSingle) {
        const auto known = request.function == Fn::WriteSingle ? Find(request.function, request.reg) : std::nullopt;
        if (known && known->family->shape == Shape::AnalogType)
            m_analogTypes[{request.station, known->channel}] = static_cast<std::uint8_t>(request.countOrValue);
        told.answered = "确认";
        return told;
    }

    const auto block = KnownBlock(request);
    if (!block) {
        told.answered = Module1::BytesToHexText(Module1::Bytes(reply.begin() + 3, reply.end() - 2));
        return told;
    }
    for (std::size_t i = 0; i < block->size(); ++i) {
        const Known& known = (*block)[i];
        const std::uint16_t value = WordAt(reply, 3 + 2 * i);
        std::optional<std::uint8_t> analogType;
        if (const auto found = m_analogTypes.find({request.station, known.channel}); found != m_analogTypes.end())
            analogType = found->second;
        if (known.family->shape == Shape::AnalogType)
            m_analogTypes[{request.station, known.channel}] = static_cast<std::uint8_t>(value & 0xFF);
        const std::string text = ValueText(known.family->shape, value, analogType);
        if (block->size() == 1)
            told.answered = text;
        else
            told.answered += (i ? ", " : "") + known.Name() + " " + text;
    }
    return told;
}

}  // namespace ExchangeMeaning
