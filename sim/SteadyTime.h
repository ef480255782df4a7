#pragma once

#include "sim/SimTime.h"

#include <chrono>

namespace Vk35Sim {

// The module's clock in the running program.
inline SimTime SteadyNow()
{
    return std::chrono::duration_cast<SimTime>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace Vk35Sim
