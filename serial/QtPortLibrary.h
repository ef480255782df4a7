#pragma once

#include "serial/DeviceServerLink.h"
#include "serial/PortLibrary.h"
#include "serial/ReceiveQueue.h"

#include <QSerialPort>

#include <functional>
#include <map>
#include <memory>

class QString;

// The serial library over QSerialPort, and over a TCP link for a port that names a device
// server. Port numbers reach devices through a resolver (the port map in the tool, a fixed
// table in tests).
class QtPortLibrary : public PortLibrary {
public:
    using DeviceResolver = std::function<QString(int port)>;

    explicit QtPortLibrary(DeviceResolver deviceFor);
    ~QtPortLibrary() override;

    int sio_open(int port) override;
    int sio_close(int port) override;
    int sio_ioctl(int port, int baudCode, int mode) override;
    int sio_flowctrl(int port, int mode) override;
    int sio_DTR(int port, int level) override;
    int sio_RTS(int port, int level) override;
    long sio_getbaud(int port) override;
    int sio_GetWriteTimeouts(int port, unsigned long& totalTimeoutMs) override;
    int sio_SetWriteTimeouts(int port, unsigned long totalTimeoutMs) override;
    int sio_write(int port, const char* buf, int len) override;
    int sio_read(int port, char* buf, int len) override;
    std::string LastErrorText(int port) const override;
    std::string DeviceName(int port) override;

    // The received bytes held for an open port and not yet read, in Qt's buffer and ours.
    std::size_t BufferedBytes(int port);

private:
    struct OpenPort {
        ReceiveQueue received;
        unsigned long writeTimeoutMs = 0;  // 0: no limit
        bool lost = false;
        // One of the two; last: goes first, with the handler that fills `received`.
        std::unique_ptr<QSerialPort> serial;
        std::unique_ptr<DeviceServerLink> server;
    };

    // A device server waits this long to accept the link.
    static constexpr int ConnectTimeoutMs = 3000;

    int OpenServer(int port, const QString& url);
    OpenPort* Find(int port);
    static void TakeArrivals(OpenPort& open);
    bool HasGoneAway(OpenPort& open) const;
    int Fail(int port, int code, const QString& why);
    int SetModemLine(int port, bool (QSerialPort::*set)(bool), int level);

    DeviceResolver m_deviceFor;
    std::map<int, OpenPort> m_ports;
    std::map<int, std::string> m_lastError;
};
