#pragma once

#include "Commands.h"
#include "ModuleLink.h"

#include <optional>
#include <string>

namespace Vk35Ctl {

// The module a command line names as COMn, at the line and station it gives: the device
// comes from the same port map as the window's, so COM5 is the same device in both.
// Nothing, with the reason on the error stream, when the number names no device.
std::optional<ModuleAddress> AddressOf(const std::string& portText, const Invocation& run, Context& context);

}  // namespace Vk35Ctl
