#pragma once

#include "codec/Module1.h"

namespace Module1 {

// What came back less a leading exact copy of the request, which an RS-485 adapter that
// hears its own transmission hands back first: a module's answer can only follow it.
// Received bytes that do not start with the request are returned as they are.
Bytes AfterEcho(const Bytes& received, const Bytes& request);

}  // namespace Module1
