#pragma once

#include "ExceptionReplies.h"
#include "Module1.h"

#include <optional>
#include <string>
#include <vector>

// What each kind of reply means for the window, as plain values the window applies.
namespace ReplyDecoders {

// The window's controls a reply can reach, named as in the window.
enum class Control {
    CH1, CH2, CH3, CH4, CH5, CH6, CH7, CH8,
    NtcTemp, just1, Conversion_H, Conversion_L, fhGPRSaddr, random_ID,
    CH_data16Bit, CH_data16BitX2, CH_data16BitNV, MAV,
    bt, usart_stop, usart_PS, CV_EN, Sensor_EN, Array_type, Analog_type1,
};

struct TextShown {
    Control control;
    std::string text;
    bool operator==(const TextShown&) const = default;
};

struct Selection {
    Control list;
    int position;  // -1: nothing selected
    bool operator==(const Selection&) const = default;
};

// What one reply does to the window; all empty when it is not decoded.
struct Decoded {
    std::vector<TextShown> texts;
    std::optional<Selection> selection;
    // What byte_to_Integer left in LastValue, for the kinds that use it.
    std::optional<float> LastValue;
    // For a message box that comes before the reply is logged.
    std::optional<std::string> message;
    // A refusal is never decoded as a value; the window names it in the monitor.
    std::optional<ExceptionReplies::ExceptionReply> refusal;
};

// The reply frame (its CRC already checked) to a request of this kind, read with the analog
// type list at analogPosition (-1 when nothing is chosen). A frame too short to hold every
// byte its kind reads before the CRC decodes to nothing, as does a kind without a decoder.
Decoded Decode(int kind, const Module1::Bytes& frame, int analogPosition);

}  // namespace ReplyDecoders
