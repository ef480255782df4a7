#pragma once

#include "ctl/line/LockFile.h"

#include <memory>
#include <string>

namespace Vk35Ctl {

// The lock QSerialPort, and so the window, takes on a device: a lock file "LCK..<name>" in
// the first usable of the system's lock folders, the name being the device's path below
// /dev with '/' as '_' (/dev/pts/3 is LCK..pts_3). Holding it keeps the window and a second
// vk35ctl off the port; they keep this one off in turn.
class PortLock {
public:
    explicit PortLock(const std::string& device);

    // Empty when the lock is held now, else why not, to follow the port's name: "is in use by
    // another program (pid 4711)".
    std::string Take();

private:
    std::unique_ptr<LockFile> m_lock;  // nothing when no lock folder can be written
};

}  // namespace Vk35Ctl
