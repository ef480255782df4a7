#pragma once

namespace Vk35Ctl {

// Sets the port's speed to exactly `rate` bits per second through the kernel's termios2.
// libmodbus knows only the speeds with a code of their own and opens any other (the
// module's 43000 and 56000) at 9600 without a word, which would make a search report a
// module at a rate it does not run. termios2 cannot share a file with <termios.h>.
bool SetExactLineRate(int fd, unsigned rate);

}  // namespace Vk35Ctl
