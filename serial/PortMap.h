#pragma once

#include <QMap>
#include <QString>

// Which device each COM number names. On Windows COMn is the device COMn. Elsewhere the
// settings group "Ports" (key "COMn", value a device path) wins; the numbers it leaves free
// go, from COM1 upward, to the serial ports the system lists: USB adapters first
// (ttyUSB*, then ttyACM*, by index), then the rest by name.
namespace PortMap {

inline constexpr int FirstPort = 1;
inline constexpr int LastPort = 100;

// The numbers the "Ports" settings group names, with their devices.
QMap<int, QString> ConfiguredPorts();

// Every COM number that names a device, with its device; none while the settings file
// cannot be used (AppSettings::Problem).
QMap<int, QString> Devices();

// The device of one COM number, as Devices() names it; the system's ports are listed only
// when the settings do not map the number.
QString Device(int port);

// Resolves COM numbers to devices for the serial library. Listing the system's serial
// ports takes milliseconds and the port search asks for 100 numbers in a row, so a
// listing is reused for a second; the "Ports" group is read afresh every time.
class Resolver {
public:
    QString operator()(int port);

private:
    QMap<int, QString> m_devices;
    qint64 m_listedAtMs = -1;
};

}  // namespace PortMap
