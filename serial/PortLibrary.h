#pragma once

#include <string>

// The serial library: the calls cComm makes to reach a COM port, by port number.
// Results: 0 (SIO_OK) for success, a negative SIO_ code for a failure; sio_read and
// sio_write return the number of bytes moved when they succeed.
inline constexpr int SIO_OK = 0;
inline constexpr int SIO_BADPORT = -1;   // the port is not open
inline constexpr int SIO_OPENFAIL = -5;  // the device cannot be opened
inline constexpr int SIO_BADPARM = -7;   // a line setting the device cannot take
inline constexpr int SIO_FAIL = -10;     // the device refused the call
inline constexpr int SIO_PORTLOST = -20; // the device went away while open

// Flow-control bits of sio_flowctrl.
inline constexpr int FLOW_HARDWARE = 3;   // CTS and RTS
inline constexpr int FLOW_SOFTWARE = 12;  // XON/XOFF both ways

// Mode word of sio_ioctl.
inline constexpr int P_NONE = 0x00;
inline constexpr int P_ODD = 0x08;
inline constexpr int P_EVEN = 0x18;
inline constexpr int BIT_8 = 0x03;
inline constexpr int STOP_1 = 0x00;
inline constexpr int STOP_2 = 0x04;

class PortLibrary {
public:
    virtual ~PortLibrary() = default;

    virtual int sio_open(int port) = 0;
    virtual int sio_close(int port) = 0;
    virtual int sio_ioctl(int port, int baudCode, int mode) = 0;
    virtual int sio_flowctrl(int port, int mode) = 0;
    virtual int sio_DTR(int port, int level) = 0;
    virtual int sio_RTS(int port, int level) = 0;
    virtual long sio_getbaud(int port) = 0;
    virtual int sio_GetWriteTimeouts(int port, unsigned long& totalTimeoutMs) = 0;
    virtual int sio_SetWriteTimeouts(int port, unsigned long totalTimeoutMs) = 0;
    virtual int sio_write(int port, const char* buf, int len) = 0;
    virtual int sio_read(int port, char* buf, int len) = 0;

    // Why the last failed call on this port failed, for the user; empty when nothing failed.
    virtual std::string LastErrorText(int port) const = 0;

    // The device a port number stands for, for the user; empty when it stands for none.
    virtual std::string DeviceName(int port) = 0;
};
