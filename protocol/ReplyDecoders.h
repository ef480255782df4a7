#pragma once

#include "codec/Module1.h"
#include "protocol/ExceptionReplies.h"

#include <optional>
#include <string>
#include <vector>

// What each kind of reply means: the values it carries, as the user is shown them.
namespace ReplyDecoders {

// What one reply says; all empty when it is not decoded.
struct Decoded {
    // The registers' values as texts, in register order: one for a one-register read, eight
    // for the read of all channels.
    std::vector<std::string> values;
    // An AD value in the volts or milliamperes of the chosen analog type, or a status
    // ("开路", "超限", "短路"); nothing while no type is chosen.
    std::optional<std::string> signal;
    // The position of the entry the reply names in the module's list; -1 for none. Nothing
    // when the reply names a position the list has not, which leaves the list as it was.
    std::optional<int> entry;
    // What byte_to_Integer left in LastValue, for the kinds that use it.
    std::optional<float> LastValue;
    // For a message box that comes before the reply is logged.
    std::optional<std::string> message;
    // A refusal is never decoded as a value; the window names it in the monitor.
    std::optional<ExceptionReplies::ExceptionReply> refusal;
};

// The reply frame (its CRC already checked) to a request of this kind, read with the analog
// type at analogPosition of the module's list (-1 when none is chosen). A frame too short to
// hold every byte its kind reads before the CRC decodes to nothing, as does a kind without a
// decoder.
Decoded Decode(int kind, const Module1::Bytes& frame, int analogPosition);

}  // namespace ReplyDecoders
