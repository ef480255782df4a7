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

// Every COM number that names a device, with its device.
QMap<int, QString> Devices();

// The device behind one COM number; empty when the number names none.
QString DeviceFor(int port);

}  // namespace PortMap
