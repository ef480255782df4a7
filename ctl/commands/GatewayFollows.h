#pragma once

#include "ctl/cli/CommandLine.h"

#include <optional>
#include <string>

namespace Vk35Ctl {

// Why a module behind the device server `device` may not be moved from the line settings
// `now` to `wanted`, or empty when it may: the server's serial side keeps its rate, parity and
// stop bits, so a module moved off them is lost behind it, unless --gateway-follows says the
// server will be set to them by hand. A serial line or an unchanged line is never refused.
std::string ServerCannotFollow(const Invocation& run, const std::string& portText, const std::string& device,
                               const std::optional<Line>& wanted, const std::optional<Line>& now);

}  // namespace Vk35Ctl
