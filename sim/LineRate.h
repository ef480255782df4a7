#pragma once

#include <optional>

// The baud rate of a terminal line, custom rates such as 43000 included. Kept apart from
// <termios.h>: the kernel's termios2 that carries a custom rate clashes with it.
namespace Vk35Sim {

std::optional<unsigned> ReadLineRate(int fd);

bool SetLineRate(int fd, unsigned rate);

}  // namespace Vk35Sim
