#include "ReplyDecoders.h"

#include "AdConversions.h"
#include "GuardCodes.h"
#include "RegisterMap.h"
#include "ReplyValues.h"

#include <algorithm>
#include <array>

namespace ReplyDecoders {

namespace {

using Module1::Bytes;
using ReplyValues::byte_to_Integer;
using ReplyValues::Word;

constexpr std::size_t CrcSize = 2;
// A one-register read reply holds its value here, high byte first.
constexpr std::size_t ValueHigh = 3;
constexpr std::size_t ValueLow = 4;
// The echo of a write holds the written value here.
constexpr std::size_t EchoValueHigh = 4;
constexpr std::size_t EchoValueLow = 5;

constexpr std::array<Control, RegisterMap::ChannelCount> ChannelBoxes{
    Control::CH1, Control::CH2, Control::CH3, Control::CH4, Control::CH5, Control::CH6, Control::CH7, Control::CH8};

using Reader = void (*)(const Bytes& frame, Control control, int analogPosition, Decoded& decoded);

struct Rule {
    int kind;
    Reader read;
    // Where the value goes, for the readers that show one value.
    Control control{};
    // The last byte the reader looks at; a frame must hold it before its CRC.
    std::size_t lastPosition = ValueLow;
};

std::string TenthsOrError(float value)
{
    return value == RegisterMap::MeasurementError ? "错误" : ReplyValues::TenthsText(value);
}

void ChannelValue(const Bytes& frame, Control control, int, Decoded& decoded)
{
    float value = 0;
    byte_to_Integer(value, frame[ValueHigh], frame[ValueLow]);
    decoded.LastValue = value;
    decoded.texts.push_back({control, TenthsOrError(value)});
}

void AllChannelValues(const Bytes& frame, Control, int, Decoded& decoded)
{
    for (std::size_t k = 0; k < ChannelBoxes.size(); ++k) {
        float value = 0;
        byte_to_Integer(value, frame[ValueHigh + 2 * k], frame[ValueLow + 2 * k]);
        decoded.LastValue = value;
        decoded.texts.push_back({ChannelBoxes[k], TenthsOrError(value)});
    }
}

// Limits and calibration are settings, not measurements: -2048 is a value like any other.
void Tenths(const Bytes& frame, Control control, int, Decoded& decoded)
{
    float value = 0;
    byte_to_Integer(value, frame[ValueHigh], frame[ValueLow]);
    decoded.LastValue = value;
    decoded.texts.push_back({control, ReplyValues::TenthsText(value)});
}

void Unsigned(const Bytes& frame, Control control, int, Decoded& decoded)
{
    decoded.texts.push_back({control, std::to_string(Word(frame[ValueHigh], frame[ValueLow]))});
}

std::size_t EntryCount(Control list)
{
    switch (list) {
    case Control::bt: return RegisterMap::ModuleBaudRates.size();
    case Control::usart_stop: return RegisterMap::StopBitEntries.size();
    case Control::usart_PS: return RegisterMap::ParityEntries.size();
    default: return RegisterMap::EnableEntries.size();
    }
}

// A position the list has not leaves the list as the read button left it.
void ListPosition(const Bytes& frame, Control list, int, Decoded& decoded)
{
    const int position = frame[ValueLow];
    if (static_cast<std::size_t>(position) < EntryCount(list))
        decoded.selection = Selection{list, position};
}

// An unknown code shows the list's first type, PT100.
void SensorType(const Bytes& frame, Control list, int, Decoded& decoded)
{
    std::uint8_t position = 0;
    RegisterMap::type_to_ListIndex(frame[ValueLow], position);
    decoded.selection = Selection{list, position};
}

// An unknown code leaves nothing selected.
void AnalogType(const Bytes& frame, Control list, int, Decoded& decoded)
{
    std::int16_t position = -1;
    RegisterMap::Analog_type_to_ListIndex(frame[ValueLow], position);
    decoded.selection = Selection{list, position};
}

void CommReset(const Bytes& frame, Control, int, Decoded& decoded)
{
    if (Word(frame[EchoValueHigh], frame[EchoValueLow]) == GuardCodes::ResetCode)
        decoded.message = "复位成功";
}

void AdValue(AdConversions::Format format, const Bytes& frame, Control rawBox, int analogPosition, Decoded& decoded)
{
    const std::uint16_t raw = Word(frame[ValueHigh], frame[ValueLow]);
    decoded.texts.push_back({rawBox, std::to_string(raw)});
    // With no type chosen the label keeps the "---" the read button put there.
    if (auto text = AdConversions::ValueText(format, raw, analogPosition))
        decoded.texts.push_back({Control::MAV, std::move(*text)});
}

void AdProtocol1(const Bytes& frame, Control rawBox, int analogPosition, Decoded& decoded)
{
    AdValue(AdConversions::Format::Protocol1, frame, rawBox, analogPosition, decoded);
}

void AdProtocol2(const Bytes& frame, Control rawBox, int analogPosition, Decoded& decoded)
{
    AdValue(AdConversions::Format::Protocol2, frame, rawBox, analogPosition, decoded);
}

void AdNevra(const Bytes& frame, Control rawBox, int analogPosition, Decoded& decoded)
{
    AdValue(AdConversions::Format::Nevra, frame, rawBox, analogPosition, decoded);
}

namespace Kind = RegisterMap::Kind;

// Kind 0 (writes) and kinds not listed decode nothing.
const std::array Rules{
    Rule{Kind::Ch1, ChannelValue, Control::CH1},
    Rule{Kind::Ch2, ChannelValue, Control::CH2},
    Rule{Kind::Ch3, ChannelValue, Control::CH3},
    Rule{Kind::Ch4, ChannelValue, Control::CH4},
    Rule{Kind::Ch5, ChannelValue, Control::CH5},
    Rule{Kind::Ch6, ChannelValue, Control::CH6},
    Rule{Kind::Ch7, ChannelValue, Control::CH7},
    Rule{Kind::Ch8, ChannelValue, Control::CH8},
    Rule{Kind::ModuleTemperature, ChannelValue, Control::NtcTemp},
    Rule{.kind = Kind::AllChannels, .read = AllChannelValues, .lastPosition = ValueLow + 2 * (ChannelBoxes.size() - 1)},
    Rule{Kind::Calibration, Tenths, Control::just1},
    Rule{Kind::UpperLimit, Tenths, Control::Conversion_H},
    Rule{Kind::LowerLimit, Tenths, Control::Conversion_L},
    Rule{Kind::StationAddress, Unsigned, Control::fhGPRSaddr},
    Rule{Kind::RandomId, Unsigned, Control::random_ID},
    Rule{Kind::ModuleBaudRate, ListPosition, Control::bt},
    Rule{Kind::StopBits, ListPosition, Control::usart_stop},
    Rule{Kind::Parity, ListPosition, Control::usart_PS},
    Rule{Kind::AnalogEnable, ListPosition, Control::CV_EN},
    Rule{Kind::SensorEnable, ListPosition, Control::Sensor_EN},
    Rule{Kind::SensorType, SensorType, Control::Array_type},
    Rule{Kind::AnalogType, AnalogType, Control::Analog_type1},
    Rule{.kind = Kind::CommReset, .read = CommReset, .lastPosition = EchoValueLow},
    Rule{Kind::AdProtocol1, AdProtocol1, Control::CH_data16Bit},
    Rule{Kind::AdProtocol2, AdProtocol2, Control::CH_data16BitX2},
    Rule{Kind::AdNevra, AdNevra, Control::CH_data16BitNV},
};

}  // namespace

Decoded Decode(int kind, const Module1::Bytes& frame, int analogPosition)
{
    Decoded decoded;
    decoded.refusal = ExceptionReplies::AsException(frame);
    if (decoded.refusal)
        return decoded;
    const auto rule = std::find_if(Rules.begin(), Rules.end(), [kind](const Rule& r) { return r.kind == kind; });
    if (rule == Rules.end() || frame.size() < rule->lastPosition + 1 + CrcSize)
        return decoded;
    rule->read(frame, rule->control, analogPosition, decoded);
    return decoded;
}

}  // namespace ReplyDecoders
