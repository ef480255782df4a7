#include "sim/FrameLog.h"

#include <cstdio>
#include <string>

namespace Vk35Sim {

void LogFrame(const char* direction, const Module1::Bytes& frame, const char* note)
{
    const std::string hex = Module1::BytesToHexText(frame);
    std::fprintf(stderr, "%s %s%s%s\n", direction, hex.c_str(), *note && !hex.empty() ? " " : "", note);
}

}  // namespace Vk35Sim
