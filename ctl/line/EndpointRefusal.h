#pragma once

#include "rtuline/Endpoint.h"

#include <string>

namespace Vk35Ctl {

// Why `parsed` names no device server, in the run's language, as a sentence about `named`
// (the operand, the settings line, "the address").
std::string EndpointRefusal(const RtuLine::ParsedEndpoint& parsed, const std::string& named);

}  // namespace Vk35Ctl
