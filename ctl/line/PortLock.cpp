#include "ctl/line/PortLock.h"

#include "rtuline/LockPath.h"

namespace Vk35Ctl {

PortLock::PortLock(const std::string& device)
{
    const std::string path = RtuLine::LockFilePath(device);
    if (!path.empty())
        m_lock = std::make_unique<LockFile>(path);
}

std::string PortLock::Take()
{
    if (!m_lock)
        return "cannot be locked against other programs: no lock folder can be written";
    switch (m_lock->TryLock()) {
    case LockFile::Result::Locked:
        return {};
    case LockFile::Result::HeldByAnother:
        if (const std::int64_t pid = m_lock->HolderPid(); pid > 0)
            return "is in use by another program (pid " + std::to_string(pid) + ")";
        return "is in use by another program";
    case LockFile::Result::CannotCreate:
        break;
    }
    return "cannot be locked against other programs: " + m_lock->Path() + " cannot be made";
}

}  // namespace Vk35Ctl
