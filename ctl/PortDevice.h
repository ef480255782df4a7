#pragma once

#include "Commands.h"

#include <optional>
#include <string>

namespace Vk35Ctl {

// The device behind a COMn operand, by the window's port map; nothing, with the reason on
// the error stream, when the number names none.
std::optional<std::string> PortDevice(const std::string& portText, Context& context);

}  // namespace Vk35Ctl
