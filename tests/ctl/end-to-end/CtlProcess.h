#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <signal.h>

// vk35ctl and vk35-sim as child processes, for the tests that run them against each other.
namespace CtlProcess {

inline constexpr int GenerousMs = 120000;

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
        // A module a test stopped in its tracks must run again to hear the end.
        Signal(SIGCONT);
        m_process.terminate();
        if (!m_process.waitForFinished(GenerousMs))
            m_process.kill();
        m_process.waitForFinished(GenerousMs);
    }
    QString Device() const { return m_device; }
    void Signal(int signal) { ::kill(static_cast<pid_t>(m_process.processId()), signal); }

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

// A saved configuration with one channel's field set.
inline QJsonObject WithChannel(QJsonObject config, int channel, const QString& key, const QJsonValue& value)
{
    QJsonArray channels = config["channels"].toArray();
    QJsonObject one = channels[channel].toObject();
    one[key] = value;
    channels[channel] = one;
    config["channels"] = channels;
    return config;
}

inline Finished Wait(QProcess& process)
{
    if (!process.waitForFinished(GenerousMs))
        process.kill();
    process.waitForFinished(GenerousMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// vk35ctl with these arguments and nothing on its standard input.
inline Finished RunCtl(const QStringList& args,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VK35CTL_PATH), args);
    process.closeWriteChannel();
    return Wait(process);
}

inline QJsonObject ReadJson(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline void WriteJson(const QString& path, const QJsonObject& json)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QJsonDocument(json).toJson());
}

}  // namespace CtlProcess
