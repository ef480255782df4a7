#include "serial/PortMap.h"

#include "serial/AppSettings.h"

#include "rtuline/Endpoint.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include <sys/stat.h>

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

// Why `line` cannot be opened as a serial port; false when it is a device.
bool DeviceProblem(RefusedLine& line)
{
    if (line.value.isEmpty()) {
        line.why = RefusedLine::Why::NoDevice;
        return true;
    }
    struct stat status {};
    if (::stat(QFile::encodeName(line.value).constData(), &status) != 0) {
        line.why = RefusedLine::Why::NoSuchPath;
        line.error = errno;
        return true;
    }
    if (S_ISCHR(status.st_mode))
        return false;
    line.why = RefusedLine::Why::NotADevice;
    return true;
}

// The number a "COMn" key names; 0 for any other key.
int PortOfKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^COM(\\d{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(key);
    const int port = match.hasMatch() ? match.captured(1).toInt() : 0;
    return port >= FirstPort && port <= LastPort ? port : 0;
}

// The COMn lines of a settings file as they are read, group after group.
struct Mapping {
    QMap<int, QString> configured;
    QMap<int, RefusedLine> refused;
    // The first "Ports" line that named each number, to tell a second that names another device.
    QMap<int, RefusedLine> firstLines;

    void TakePortsLine(int port, RefusedLine line)
    {
        if (const auto first = firstLines.constFind(port); first != firstLines.cend()) {
            if (first->value == line.value)
                return;
            RefusedLine twice = *first;
            twice.why = RefusedLine::Why::NamedTwice;
            twice.otherKey = line.key;
            twice.otherValue = line.value;
            twice.otherGroup = line.group;
            Refuse(port, twice);
            return;
        }
        firstLines.insert(port, line);
        const QString& device = line.value;
        if (RtuLine::LooksLikeUrl(device.toStdString())) {
            line.url = RtuLine::ParseEndpoint(device.toStdString());
            line.why = RefusedLine::Why::BadUrl;
            if (line.url.endpoint)
                configured.insert(port, QString::fromStdString(line.url.endpoint->Url()));
            else
                refused.insert(port, line);
            return;
        }
        if (!device.isEmpty())
            configured.insert(port, device);
#ifndef Q_OS_WIN
        if (DeviceProblem(line))
            refused.insert(port, line);
#endif
    }

    // A line that leaves its number unused whatever the other lines say: the device it or
    // they name would be a guess.
    void Refuse(int port, const RefusedLine& line)
    {
        configured.remove(port);
        refused.insert(port, line);
    }
};

}  // namespace

PortTable PortTable::Read()
{
    PortTable table;
    table.m_problem = AppSettings::Problem();
    AppSettings settings(table.m_problem);
    // The settings read group names as they are spelled and keep lines before any group as
    // their own: a number the user mapped in [ports], or above every group, would otherwise
    // go to one of the system's ports without a word.
    const auto lineOf = [&settings](const QString& group, const QString& key) {
        RefusedLine line;
        line.group = group;
        line.key = key;
        line.value = settings.value(key).toString().trimmed();
        return line;
    };
    const auto outside = [&lineOf](const QString& group, const QString& key) {
        RefusedLine line = lineOf(group, key);
        line.why = RefusedLine::Why::OutsidePorts;
        return line;
    };
    const QStringList groups = settings.childGroups();
    Mapping mapping;
    // The "Ports" lines first: a line outside them must end the number's mapping for good.
    for (const bool inPorts : {true, false}) {
        for (const QString& group : groups) {
            if ((group.compare(QStringLiteral("Ports"), Qt::CaseInsensitive) == 0) != inPorts)
                continue;
            settings.beginGroup(group);
            for (const QString& key : settings.childKeys()) {
                const int port = PortOfKey(key);
                if (port != 0 && inPorts)
                    mapping.TakePortsLine(port, lineOf(group, key));
                else if (port != 0)
                    mapping.Refuse(port, outside(group, key));
            }
            settings.endGroup();
        }
    }
    for (const QString& key : settings.childKeys())
        if (const int port = PortOfKey(key))
            mapping.Refuse(port, outside(QString(), key));
    table.m_configured = mapping.configured;
    table.m_refused = mapping.refused;
    return table;
}

QString RefusedLine::Sentence() const
{
    switch (why) {
    case Why::NoDevice: return QStringLiteral("%1=%2 names no usable device: it names no device").arg(key, value);
    case Why::NoSuchPath:
        return QStringLiteral("%1=%2 names no usable device: %3").arg(key, value, QString::fromLocal8Bit(std::strerror(error)));
    case Why::NotADevice: return QStringLiteral("%1=%2 names no usable device: it is not a device").arg(key, value);
    case Why::BadUrl: return QStringLiteral("%1=%2 %3").arg(key, value, QString::fromStdString(url.error));
    case Why::OutsidePorts:
        return group.isEmpty()
                   ? QStringLiteral("%1=%2 names no usable device: it stands outside the [Ports] group").arg(key, value)
                   : QStringLiteral("%1=%2 names no usable device: it stands in [%3], not in [Ports]").arg(key, value, group);
    case Why::NamedTwice:
        return QStringLiteral("%1=%2 names no usable device: %3=%4 in [%5] gives the number another device")
            .arg(key, value, otherKey, otherValue, otherGroup);
    }
    return {};
}

QMap<int, QString> PortTable::Refused() const
{
    QMap<int, QString> sentences;
    for (auto line = m_refused.cbegin(); line != m_refused.cend(); ++line)
        sentences.insert(line.key(), line->Sentence());
    return sentences;
}

QMap<int, QString> PortTable::Devices() const
{
    // Without the settings no COM number can be told apart from one the user mapped
    // elsewhere: naming none is better than naming another device.
    if (!m_problem.isEmpty())
        return {};
#ifdef Q_OS_WIN
    QMap<int, QString> ports;
    for (int port = FirstPort; port <= LastPort; ++port)
        ports.insert(port, QStringLiteral("COM%1").arg(port));
    return ports;
#else
    QMap<int, QString> usable = m_configured;
    for (const int refused : m_refused.keys())
        usable.remove(refused);
    QStringList listed;
    for (const auto& info : QSerialPortInfo::availablePorts())
        listed.append(info.systemLocation());
    return NumberSystemPorts(usable, m_refused.keys(), listed);
#endif
}

QString PortTable::Device(int port) const
{
#ifndef Q_OS_WIN
    if (m_refused.contains(port))
        return {};
    if (const QString configured = m_configured.value(port); !configured.isEmpty())
        return configured;
#endif
    return Devices().value(port);
}

QMap<int, QString> ConfiguredPorts()
{
    return PortTable::Read().Configured();
}

QMap<int, QString> RefusedPorts()
{
    return PortTable::Read().Refused();
}

QMap<int, QString> NumberSystemPorts(const QMap<int, QString>& configured, const QList<int>& taken,
                                     QStringList listed)
{
    std::sort(listed.begin(), listed.end(), [](const QString& a, const QString& b) {
        return ListingOrder(QFileInfo(a).fileName()) < ListingOrder(QFileInfo(b).fileName());
    });
    QMap<int, QString> ports = configured;
    int next = FirstPort;
    for (const QString& device : listed) {
        if (std::find(configured.cbegin(), configured.cend(), device) != configured.cend())
            continue;
        while (next <= LastPort && (ports.contains(next) || taken.contains(next)))
            ++next;
        if (next > LastPort)
            break;
        ports.insert(next, device);
    }
    return ports;
}

QMap<int, QString> Devices()
{
    return PortTable::Read().Devices();
}

QString Device(int port)
{
    return PortTable::Read().Device(port);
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
    const PortTable table = PortTable::Read();
    if (m_listedAtMs < 0 || now - m_listedAtMs > ListingLifetimeMs) {
        m_devices = table.Devices();
        m_listedAtMs = now;
    }
    if (!table.Problem().isEmpty())
        return {};
    // A device the settings name is opened even when it is not there, so the failure names it.
    const QString configured = table.Configured().value(port);
    return configured.isEmpty() ? m_devices.value(port) : configured;
}

}  // namespace PortMap
