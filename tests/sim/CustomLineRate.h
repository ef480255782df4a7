#pragma once

// Sets a rate without a speed code of its own (43000, 56000) the way a serial port library
// does, through the kernel's termios2, which cannot share a file with <termios.h>.
bool SetCustomLineRate(int fd, unsigned rate);
