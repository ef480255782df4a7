#pragma once

#include <istream>
#include <ostream>

namespace Vk35Ctl {

// Asks on `err` for the next module and waits for the answer on `in`; false when the user
// (or the end of the input, or a stop signal) says to end.
bool NextModuleWanted(std::istream& in, std::ostream& err);

}  // namespace Vk35Ctl
