#include "ctl/line/PortLock.h"

#include "ctl/text/Tr.h"
#include "rtuline/LockPath.h"

namespace Vk35Ctl {

PortLock::PortLock(const std::string& device)
{
    const std::string path = RtuLine::LockFilePath(device);
    if (!path.empty())
        m_lock = std::make_unique<QLockFile>(QString::fromStdString(path));
}

std::string PortLock::Take()
{
    if (!m_lock)
        return Tr("vk35ctl", "cannot be locked against other programs: no lock folder can be written");
    if (m_lock->tryLock(0))
        return {};
    qint64 pid = 0;
    QString host;
    QString program;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &program))
        return Tr("vk35ctl", "is in use by another program (pid %1)").arg(pid);
    return Tr("vk35ctl", "cannot be locked against other programs: %1 cannot be made").arg(m_lock->fileName());
}

}  // namespace Vk35Ctl
