#pragma once

#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <signal.h>

// vk35ctl and vk35-sim as child processes, for the tests that run them against each other.
namespace CtlProcess {

inline constexpr int GenerousMs = 60000;

// vk35-sim for as long as the object lives.
class SimModule {
public:
    explicit SimModule(const QStringList& args)
    {
        m_process.start(QStringLiteral(VK35_SIM_PATH), args + QStringList{"--quiet"});
        if (m_process.waitForStarted(GenerousMs))
            while (!m_process.canReadLine() && m_process.waitForReadyRead(GenerousMs)) {
            }
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~SimModule()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(GenerousMs))
            m_process.kill();
        m_process.waitForFinished(GenerousMs);
    }
    QString Device() const { return m_device; }

private:
    QProcess m_process;
    QString m_device;
};

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// The settings the window and vk35ctl share: "Ports/COMn" names a device.
inline void MapPort(int port, const QString& device)
{
    QSettings settings(QStringLiteral("vk35tool"), QStringLiteral("vk35tool"));
    settings.setValue(QStringLiteral("Ports/COM%1").arg(port), device);
}

inline Finished Wait(QProcess& process)
{
    if (!process.waitForFinished(GenerousMs))
        process.kill();
    process.waitForFinished(GenerousMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

inline Finished RunCtl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(VK35CTL_PATH), args);
    return Wait(process);
}

}  // namespace CtlProcess
