/*
 * Takes the lock file named for a device and turns LockFile's result into a reason worded to
 * follow the port's name, empty when the lock is held. The constructor only finds the path, and
 * Take acquires the lock. Without a writable lock folder there is no LockFile, and Take says so.
 */
#include "ctl/line/PortLock.h"

#include "ctl/text/Tr.h"
#include "rtuline/LockPath.h"

namespace Vk35Ctl {

PortLock::PortLock(const std::string& device)
{
    const std::string path = RtuLine::LockFilePath(device);
    // An empty path means no lock folder is usable, so m_lock stays null.
    if (!path.empty())
        m_lock = std::make_unique<LockFile>(path);
}

std::string PortLock::Take()
{
    if (!m_lock)
        return Tr("vk35ctl", "cannot be locked against other programs: no lock folder can be written");
    switch (m_lock->TryLock()) {
    case LockFile::Result::Locked:
        return {};
    case LockFile::Result::HeldByAnother:
        // A pid of zero or below is left out of the text.
        if (const std::int64_t pid = m_lock->HolderPid(); pid > 0)
            return Tr("vk35ctl", "is in use by another program (pid %1)").arg(pid);
        return Tr("vk35ctl", "is in use by another program");
    case LockFile::Result::CannotCreate:
        break;
    }
    return Tr("vk35ctl", "cannot be locked against other programs: %1 cannot be made").arg(m_lock->Path());
}

}  // namespace Vk35Ctl
