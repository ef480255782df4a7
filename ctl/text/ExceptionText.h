#pragma once

#include <cstdint>
#include <string>

namespace Vk35Ctl {

// What a Modbus exception code means, in the language Tr speaks now: the module's own refusals
// (01 to 04) and a gateway's answers for the module behind it (0A, 0B).
std::string ExceptionText(std::uint8_t code);

}  // namespace Vk35Ctl
