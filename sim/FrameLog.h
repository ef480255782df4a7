#pragma once

#include "codec/Module1.h"

namespace Vk35Sim {

// One line on standard error: the direction ("rx", "tx"), the frame in hex and a note.
void LogFrame(const char* direction, const Module1::Bytes& frame, const char* note = "");

}  // namespace Vk35Sim
