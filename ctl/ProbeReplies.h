#pragma once

#include "codec/Module1.h"

#include <cstddef>

namespace Vk35Ctl {

// What came back to one request, from the bytes heard between sending it and the silence after.
enum class ProbeShape {
    Silence,    // nothing
    EchoOnly,   // the request itself and nothing more
    Reply,      // the reply, CRC right
    Exception,  // the module's refusal, CRC right
    WrongCrc,   // a frame of the reply's length with a wrong CRC
    Double,     // the reply and a second whole frame behind it
    Garbled,    // anything else: too short, too long, or a right CRC that answers something else
};

struct ProbeReply {
    ProbeShape shape = ProbeShape::Silence;
    bool echoed = false;     // the request came back first; it is not part of the reply
    Module1::Bytes reply;    // the bytes after any echo
};

// The length of a right reply to a request of function 03, 04 or 06.
std::size_t ReplyLength(const Module1::Bytes& request);

ProbeReply ClassifyProbe(const Module1::Bytes& request, const Module1::Bytes& heard);

}  // namespace Vk35Ctl
