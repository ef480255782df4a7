#include "ctl/line/PortLock.h"

#include <QFileInfo>
#include <QStringList>

namespace Vk35Ctl {

namespace {

// QSerialPort's own list, in its order: both programs must arrive at the same file.
const QStringList& LockFolders()
{
    static const QStringList folders{
        QStringLiteral("/var/lock"),  QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),
    };
    return folders;
}

QString LockFilePath(const QString& device)
{
    QString name = device;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& folder : LockFolders()) {
        const QString path = folder + QStringLiteral("/LCK..") + name;
        const QFileInfo info(folder);
        if (info.isReadable() && (QFileInfo::exists(path) || info.isWritable()))
            return path;
    }
    return {};
}

}  // namespace

PortLock::PortLock(const std::string& device)
{
    const QString path = LockFilePath(QString::fromStdString(device));
    if (!path.isEmpty())
        m_lock = std::make_unique<QLockFile>(path);
}

std::string PortLock::Take()
{
    if (!m_lock)
        return "cannot be locked against other programs: no lock folder can be written";
    if (m_lock->tryLock(0))
        return {};
    qint64 pid = 0;
    QString host;
    QString program;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &program))
        return "is in use by another program (pid " + std::to_string(pid) + ")";
    return "cannot be locked against other programs: " + m_lock->fileName().toStdString() + " cannot be made";
}

}  // namespace Vk35Ctl
