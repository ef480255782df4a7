#include "serial/OpenFailure.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace OpenFailure {

namespace {

const QString NotPresent = QStringLiteral("设备不存在或已拔出");
const QString NoPermission = QStringLiteral("没有打开该设备的权限，请将当前用户加入 dialout 组后重新登录");
const QString InUse = QStringLiteral("设备已被其他程序占用");
const QString SettingsRefused = QStringLiteral("设备不接受所选的通信参数");

// QSerialPort reports a device held by another program (its lock file, or the exclusive
// flag) with the same error as a device the user may not open: only the device's own
// access rights tell the two apart.
bool MayOpen([[maybe_unused]] const QString& device)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#else
    // A COM port refuses a second opener with "access denied".
    return true;
#endif
}

QString Reason(const QString& device, QSerialPort::SerialPortError error, const QString& systemText)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return NotPresent;
    case QSerialPort::PermissionError: return MayOpen(device) ? InUse : NoPermission;
    default: return systemText;
    }
}

}  // namespace

QString Describe(const QString& device, QSerialPort::SerialPortError error, const QString& systemText)
{
    return QStringLiteral("%1：%2").arg(device, Reason(device, error, systemText));
}

QString LineSettingsRefused(const QString& device)
{
    return QStringLiteral("%1：%2").arg(device, SettingsRefused);
}

}  // namespace OpenFailure
