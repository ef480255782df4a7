#pragma once

#include <chrono>

namespace Vk35Sim {

// Time on the module's clock: milliseconds since any fixed origin the caller chooses.
using SimTime = std::chrono::milliseconds;

}  // namespace Vk35Sim
