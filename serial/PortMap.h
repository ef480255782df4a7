#pragma once

#include "rtuline/Endpoint.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Which device each COM number names. On Windows COMn is the device COMn. Elsewhere the
// settings group "Ports", spelled in any case (key "COMn", value a device path, or a device server's URL:
// rtuovertcp://HOST:PORT or tcp://HOST[:PORT]) wins; the numbers it leaves free
// go, from COM1 upward, to the serial ports the system lists: USB adapters first
// (ttyUSB*, then ttyACM*, by index), then the rest by name.
namespace PortMap {

inline constexpr int FirstPort = 1;
inline constexpr int LastPort = 100;

// A "COMn" line that names no device the tool can use, and why, kept apart so that each
// program can word it in its own language. The group is "Ports" in any case; a COMn line
// elsewhere, or two lines that give one number different devices, leave the number unused.
struct RefusedLine {
    enum class Why { NoDevice, NoSuchPath, NotADevice, BadUrl, OutsidePorts, NamedTwice };
    QString key;    // "COM5", as the line spells it
    QString value;  // what it holds, trimmed
    QString group;  // the group it stands in, as spelled; empty before any group or in [General]
    Why why = Why::NoDevice;
    int error = 0;                // errno, for a path the system cannot look at
    RtuLine::ParsedEndpoint url;  // what is wrong with a URL
    // For NamedTwice: the other line, in the group `otherGroup`.
    QString otherKey;
    QString otherValue;
    QString otherGroup;

    // In English, as RefusedPorts() names it.
    QString Sentence() const;
};

// The settings file's "Ports" group as read once, for a caller that asks about several
// numbers or several times (vk35ctl's one command): each free function below reads it afresh.
class PortTable {
public:
    // Nothing read: no number is mapped and the settings have no problem.
    PortTable() = default;

    // Looks at the settings file once and reads its "Ports" group, and the COMn lines outside it.
    static PortTable Read();

    // Why the settings file cannot be used (AppSettings::Problem), as it was when read.
    const QString& Problem() const { return m_problem; }
    // As ConfiguredPorts() and RefusedPorts() below.
    const QMap<int, QString>& Configured() const { return m_configured; }
    QMap<int, QString> Refused() const;
    const QMap<int, RefusedLine>& RefusedLines() const { return m_refused; }
    // As Devices() and Device() below; the system's ports are listed on each call that needs them.
    QMap<int, QString> Devices() const;
    QString Device(int port) const;

private:
    QString m_problem;
    QMap<int, QString> m_configured;
    QMap<int, RefusedLine> m_refused;
};

// The numbers the "Ports" settings group names, with their devices, whether they are there
// or not.
QMap<int, QString> ConfiguredPorts();

// The "COMn" lines that name no device the tool can use (empty, blank, a path to nothing, or
// to something that is not a device, a URL that cannot be read, a line outside the "Ports"
// group, a number given two devices), each as a sentence naming the line and why. Such a
// number is never handed to one of the system's ports.
QMap<int, QString> RefusedPorts();

// Every COM number that names a usable device, with its device; none while the settings file
// cannot be used (AppSettings::Problem).
QMap<int, QString> Devices();

// Numbers the settings leave free, from COM1 upward, given to the system's serial ports
// (`listed`, their device paths in any order), around the numbers `taken` (configured or
// refused); a device the settings name already is not listed twice.
QMap<int, QString> NumberSystemPorts(const QMap<int, QString>& configured, const QList<int>& taken,
                                     QStringList listed);

// The device of one COM number, as Devices() names it, so none for a refused line; the
// system's ports are listed only when the settings do not map the number.
QString Device(int port);

// Resolves COM numbers to devices for the serial library. Listing the system's serial
// ports takes milliseconds and the port search asks for 100 numbers in a row, so a
// listing is reused for a second; the "Ports" group is read afresh every time. A number the
// group maps resolves to its device even when that is not there, for the open to say so.
class Resolver {
public:
    QString operator()(int port);

private:
    QMap<int, QString> m_devices;
    qint64 m_listedAtMs = -1;
};

}  // namespace PortMap
