#include "serial/PortMap.h"

#include "serial/AppSettings.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

namespace PortMap {

namespace {

// Sort key of a listed port: USB adapters first, then ACM modems, then the rest by name.
std::tuple<int, int, QString> ListingOrder(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^tty(USB|ACM)(\\d+)$"));
    const auto match = pattern.match(name);
    if (match.hasMatch())
        return {match.captured(1) == QLatin1String("USB") ? 0 : 1, match.captured(2).toInt(), QString()};
    return {2, 0, name};
}

}  // namespace

QMap<int, QString> ConfiguredPorts()
{
    QMap<int, QString> ports;
    AppSettings settings;
    settings.beginGroup(QStringLiteral("Ports"));
    static const QRegularExpression key(QStringLiteral("^COM(\\d{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : settings.childKeys()) {
        const auto match = key.match(name);
        const int port = match.hasMatch() ? match.captured(1).toInt() : 0;
        const QString device = settings.value(name).toString().trimmed();
        if (port >= FirstPort && port <= LastPort && !device.isEmpty())
            ports.insert(port, device);
    }
    return ports;
}

QMap<int, QString> Devices()
{
    // Without the settings no COM number can be told apart from one the user mapped
    // elsewhere: naming none is better than naming another device.
    if (!AppSettings::Problem().isEmpty())
        return {};
#ifdef Q_OS_WIN
    QMap<int, QString> ports;
    for (int port = FirstPort; port <= LastPort; ++port)
        ports.insert(port, QStringLiteral("COM%1").arg(port));
    return ports;
#else
    QMap<int, QString> ports = ConfiguredPorts();

    auto listed = QSerialPortInfo::availablePorts();
    std::sort(listed.begin(), listed.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return ListingOrder(a.portName()) < ListingOrder(b.portName());
    });
    int next = FirstPort;
    for (const auto& info : listed) {
        if (std::find(ports.cbegin(), ports.cend(), info.systemLocation()) != ports.cend())
            continue;
        while (next <= LastPort && ports.contains(next))
            ++next;
        if (next > LastPort)
            break;
        ports.insert(next, info.systemLocation());
    }
    return ports;
#endif
}

QString Device(int port)
{
#ifndef Q_OS_WIN
    if (const QString configured = ConfiguredPorts().value(port); !configured.isEmpty())
        return configured;
#endif
    return Devices().value(port);
}

QString Resolver::operator()(int port)
{
    constexpr qint64 ListingLifetimeMs = 1000;
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    const qint64 now = clock.elapsed();
    if (m_listedAtMs < 0 || now - m_listedAtMs > ListingLifetimeMs) {
        m_devices = Devices();
        m_listedAtMs = now;
    }
    if (!AppSettings::Problem().isEmpty())
        return {};
    const QString configured = ConfiguredPorts().value(port);
    return configured.isEmpty() ? m_devices.value(port) : configured;
}

}  // namespace PortMap
