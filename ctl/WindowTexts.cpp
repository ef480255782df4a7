#include "WindowTexts.h"

#include "ExceptionReplies.h"
#include "Module1.h"
#include "RegisterMap.h"
#include "ReplyDecoders.h"
#include "ReplyValues.h"

#include <algorithm>

namespace WindowTexts {

namespace {

using ReplyDecoders::Control;

constexpr std::uint8_t AnyStation = 0;
const std::string NoValue = "---";

// The read reply that carries these registers; the decoders look at nothing else.
Module1::Bytes ReplyFrame(const std::vector<std::uint16_t>& registers)
{
    Module1::Bytes frame{AnyStation, RegisterMap::Function::ReadHolding, static_cast<std::uint8_t>(registers.size() * 2)};
    for (const std::uint16_t value : registers) {
        frame.push_back(static_cast<std::uint8_t>(value >> 8));
        frame.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    return Module1::AppendCrc(std::move(frame));
}

std::string TextOf(const ReplyDecoders::Decoded& decoded, Control control, const std::string& otherwise)
{
    const auto found = std::find_if(decoded.texts.begin(), decoded.texts.end(),
                                    [&](const ReplyDecoders::TextShown& shown) { return shown.control == control; });
    return found == decoded.texts.end() ? otherwise : found->text;
}

}  // namespace

std::array<std::string, 8> ChannelValues(const std::vector<std::uint16_t>& registers)
{
    constexpr std::array<Control, 8> boxes{Control::CH1, Control::CH2, Control::CH3, Control::CH4,
                                           Control::CH5, Control::CH6, Control::CH7, Control::CH8};
    const auto decoded = ReplyDecoders::Decode(RegisterMap::Kind::AllChannels, ReplyFrame(registers), -1);
    std::array<std::string, 8> texts;
    for (std::size_t ch = 0; ch < boxes.size(); ++ch)
        texts[ch] = TextOf(decoded, boxes[ch], NoValue);
    return texts;
}

AdTexts Ad(int kind, std::uint16_t raw, std::uint8_t analogTypeCode)
{
    std::int16_t position = -1;
    RegisterMap::Analog_type_to_ListIndex(analogTypeCode, position);
    const Control rawBox = kind == RegisterMap::Kind::AdProtocol1   ? Control::CH_data16Bit
                           : kind == RegisterMap::Kind::AdProtocol2 ? Control::CH_data16BitX2
                                                                    : Control::CH_data16BitNV;
    const auto decoded = ReplyDecoders::Decode(kind, ReplyFrame({raw}), position);
    return {TextOf(decoded, rawBox, std::to_string(raw)), TextOf(decoded, Control::MAV, NoValue)};
}

std::string Tenths(std::uint16_t reg)
{
    float value = 0;
    ReplyValues::byte_to_Integer(value, static_cast<std::uint8_t>(reg >> 8), static_cast<std::uint8_t>(reg & 0xFF));
    return ReplyValues::TenthsText(value);
}

std::string ExceptionMeaning(std::uint8_t code)
{
    return std::string(ExceptionReplies::Meaning(code));
}

}  // namespace WindowTexts
