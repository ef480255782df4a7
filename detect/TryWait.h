#pragma once

#include "codec/Module1.h"

#include <cstddef>

// How long one try of the search waits for its answer.
namespace TryWait {

// From the moment the probe is written until the moment cComm has surely reported a reply
// sent at this baud rate (8 N 1): both frames on the wire, the module's turnaround, and the
// silence rule with the poll that notices it.
int WaitMs(const Module1::Bytes& probe, int baudrate);

}  // namespace TryWait
