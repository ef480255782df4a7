#include "protocol/ReplyDecoders.h"

#include "protocol/AdConversions.h"
#include "protocol/GuardCodes.h"
#include "protocol/RegisterMap.h"
#include "protocol/ReplyValues.h"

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

using Reader = void (*)(const Bytes& frame, int analogPosition, Decoded& decoded);

struct Rule {
    int kind;
    Reader read;
    // The last byte the reader looks at; a frame must hold it before its CRC.
    std::size_t lastPosition = ValueLow;
};

// The signed register whose high byte is at `high`, kept in LastValue and shown by `text`.
void Signed(const Bytes& frame, std::size_t high, std::string (*text)(float), Decoded& decoded)
{
    float value = 0;
    byte_to_Integer(value, frame[high], frame[high + 1]);
    decoded.LastValue = value;
    decoded.values.push_back(text(value));
}

void Measurement(const Bytes& frame, int, Decoded& decoded)
{
    Signed(frame, ValueHigh, ReplyValues::MeasurementText, decoded);
}

void AllChannelValues(const Bytes& frame, int, Decoded& decoded)
{
    for (std::size_t k = 0; k < RegisterMap::ChannelCount; ++k)
        Signed(frame, ValueHigh + 2 * k, ReplyValues::MeasurementText, decoded);
}

// Limits and calibration are settings, not measurements: -2048 is a value like any other.
void Tenths(const Bytes& frame, int, Decoded& decoded)
{
    Signed(frame, ValueHigh, ReplyValues::TenthsText, decoded);
}

void Unsigned(const Bytes& frame, int, Decoded& decoded)
{
    decoded.values.push_back(std::to_string(Word(frame[ValueHigh], frame[ValueLow])));
}

// A position the list has not leaves the list as the read button left it.
template <std::size_t Entries>
void ListPosition(const Bytes& frame, int, Decoded& decoded)
{
    const int position = frame[ValueLow];
    if (static_cast<std::size_t>(position) < Entries)
        decoded.entry = position;
}

// An unknown code shows the list's first type, PT100.
void SensorType(const Bytes& frame, int, Decoded& decoded)
{
    std::uint8_t position = 0;
    RegisterMap::type_to_ListIndex(frame[ValueLow], position);
    decoded.entry = position;
}

// An unknown code leaves nothing selected.
void AnalogType(const Bytes& frame, int, Decoded& decoded)
{
    std::int16_t position = -1;
    RegisterMap::Analog_type_to_ListIndex(frame[ValueLow], position);
    decoded.entry = position;
}

void CommReset(const Bytes& frame, int, Decoded& decoded)
{
    if (Word(frame[EchoValueHigh], frame[EchoValueLow]) == GuardCodes::ResetCode)
        decoded.message = "复位成功";
}

template <AdConversions::Format Format>
void AdValue(const Bytes& frame, int analogPosition, Decoded& decoded)
{
    const std::uint16_t raw = Word(frame[ValueHigh], frame[ValueLow]);
    decoded.values.push_back(std::to_string(raw));
    decoded.signal = AdConversions::ValueText(Format, raw, analogPosition);
}

namespace Kind = RegisterMap::Kind;
using AdConversions::Format;

// Kind 0 (writes) and kinds not listed decode nothing.
const std::array Rules{
    Rule{Kind::Ch1, Measurement},
    Rule{Kind::Ch2, Measurement},
    Rule{Kind::Ch3, Measurement},
    Rule{Kind::Ch4, Measurement},
    Rule{Kind::Ch5, Measurement},
    Rule{Kind::Ch6, Measurement},
    Rule{Kind::Ch7, Measurement},
    Rule{Kind::Ch8, Measurement},
    Rule{Kind::ModuleTemperature, Measurement},
    Rule{Kind::AllChannels, AllChannelValues, ValueLow + 2 * (RegisterMap::ChannelCount - 1)},
    Rule{Kind::Calibration, Tenths},
    Rule{Kind::UpperLimit, Tenths},
    Rule{Kind::LowerLimit, Tenths},
    Rule{Kind::StationAddress, Unsigned},
    Rule{Kind::RandomId, Unsigned},
    Rule{Kind::ModuleBaudRate, ListPosition<RegisterMap::ModuleBaudRates.size()>},
    Rule{Kind::StopBits, ListPosition<RegisterMap::StopBitEntries.size()>},
    Rule{Kind::Parity, ListPosition<RegisterMap::ParityEntries.size()>},
    Rule{Kind::AnalogEnable, ListPosition<RegisterMap::EnableEntries.size()>},
    Rule{Kind::SensorEnable, ListPosition<RegisterMap::EnableEntries.size()>},
    Rule{Kind::SensorType, SensorType},
    Rule{Kind::AnalogType, AnalogType},
    Rule{Kind::CommReset, CommReset, EchoValueLow},
    Rule{Kind::AdProtocol1, AdValue<Format::Protocol1>},
    Rule{Kind::AdProtocol2, AdValue<Format::Protocol2>},
    Rule{Kind::AdNevra, AdValue<Format::Nevra>},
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
    rule->read(frame, analogPosition, decoded);
    return decoded;
}

}  // namespace ReplyDecoders
