#pragma once

#include <string>
#include <string_view>

namespace RtuLine {

// The lock file that keeps two programs off one device or one device server: "LCK..<name>"
// in the first usable of the system's lock folders, in QSerialPort's order, the name being
// the device's path below /dev (or the server's URL) with each '/' as '_' — /dev/pts/3 is
// LCK..pts_3. Empty when no lock folder can be written.
std::string LockFilePath(std::string_view device);

}  // namespace RtuLine
