#pragma once

#include <QSerialPort>
#include <QString>

// Why a device would not open or take its line settings, for the user: the device path and
// the reason in Chinese.
namespace OpenFailure {

// `error` and `systemText` are what QSerialPort reported for the failed open.
QString Describe(const QString& device, QSerialPort::SerialPortError error, const QString& systemText);

// The device opened but refused the rate, stop bits, parity, flow control or modem lines.
QString LineSettingsRefused(const QString& device);

}  // namespace OpenFailure
