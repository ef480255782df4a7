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
    Double,     // two frames with right CRCs that both answer the request
    Overlap,    // longer than the reply, starting as one, with no right CRC anywhere: two
                // replies on the wire at once
    Foreign,    // only frames with right CRCs that answer something else: another master's
    Garbled,    // anything else: too short, too long, or a reply with bytes behind it
};

struct ProbeReply {
    ProbeShape shape = ProbeShape::Silence;
    bool echoed = false;     // the request came back first; it is not part of the reply
    Module1::Bytes reply;    // the bytes after any echo
    int foreignFrames = 0;   // frames with right CRCs beside it that answer something else
    int foreignRequests = 0; // of them, requests: another master's
};

ProbeReply ClassifyProbe(const Module1::Bytes& request, const Module1::Bytes& heard);

}  // namespace Vk35Ctl
