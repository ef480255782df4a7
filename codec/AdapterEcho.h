#pragma once

#include "codec/Module1.h"

namespace Module1 {

// What came back less a leading exact copy of the request, which an RS-485 adapter that
// hears its own transmission hands back first: a module's answer can only follow it.
// Received bytes that do not start with the request are returned as they are.
Bytes AfterEcho(const Bytes& received, const Bytes& request);

// Whether `received` proves that the line hands back every request: it starts with an exact
// copy of a read (function 03 or 04) and holds more. A read's answer never begins as its
// request does, while a write's answer is a copy of it, so only a read can tell.
bool ShowsEcho(const Bytes& received, const Bytes& request);

}  // namespace Module1
