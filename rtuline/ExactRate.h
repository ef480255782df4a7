#pragma once

#include <optional>

// The baud rate of a terminal line, exactly, custom rates such as the module's 43000 and
// 56000 included. Serial libraries know only the rates with a speed code of their own and may
// open any other at 9600 without a word. Kept apart from <termios.h>: the kernel's termios2
// that carries a custom rate clashes with it.
namespace RtuLine {

std::optional<unsigned> ReadRate(int fd);

// A rate with a speed code of its own is set by that code, any other as a custom rate.
bool SetExactRate(int fd, unsigned rate);

}  // namespace RtuLine
