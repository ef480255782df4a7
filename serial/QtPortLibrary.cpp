#include "serial/QtPortLibrary.h"

#include "serial/Global.h"
#include "serial/OpenFailure.h"

#include "rtuline/Endpoint.h"

#include <QDeadlineTimer>
#include <QString>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

// A pseudo-terminal carries bytes, not bits on a wire: the kernel refuses parity on it.
bool IsPseudoTerminal([[maybe_unused]] const QSerialPort& serial)
{
#ifdef Q_OS_LINUX
    constexpr unsigned PtySlaveMajorFirst = 136;
    constexpr unsigned PtySlaveMajorLast = 143;
    struct stat st{};
    if (::fstat(static_cast<int>(serial.handle()), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    return major(st.st_rdev) >= PtySlaveMajorFirst && major(st.st_rdev) <= PtySlaveMajorLast;
#else
    return false;
#endif
}

}  // namespace

QtPortLibrary::QtPortLibrary(DeviceResolver deviceFor) : m_deviceFor(std::move(deviceFor)) {}

QtPortLibrary::~QtPortLibrary() = default;

QtPortLibrary::OpenPort* QtPortLibrary::Find(int port)
{
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? nullptr : &it->second;
}

int QtPortLibrary::Fail(int port, int code, const QString& why)
{
    m_lastError[port] = why.toStdString();
    return code;
}

std::string QtPortLibrary::LastErrorText(int port) const
{
    const auto it = m_lastError.find(port);
    return it == m_lastError.end() ? std::string() : it->second;
}

std::string QtPortLibrary::DeviceName(int port)
{
    return m_deviceFor(port).toStdString();
}

int QtPortLibrary::sio_open(int port)
{
    m_lastError.erase(port);
    if (Find(port))
        return Fail(port, SIO_OPENFAIL, QStringLiteral("COM%1 已打开").arg(port));

    const QString device = m_deviceFor(port);
    if (device.isEmpty())
        return Fail(port, SIO_OPENFAIL, QStringLiteral("COM%1 没有对应的设备").arg(port));
    if (RtuLine::LooksLikeUrl(device.toStdString()))
        return OpenServer(port, device);

    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(device);
    if (!serial->open(QIODevice::ReadWrite))
        return Fail(port, SIO_OPENFAIL, OpenFailure::Describe(device, serial->error(), serial->errorString()));

    // Qt reads no more than this before it hands the bytes on, and the handler below moves
    // them into the bounded queue at once, so the descriptor keeps being drained and
    // whatever a flood brings beyond the queue is dropped rather than piling up.
    serial->setReadBufferSize(static_cast<qint64>(ReceiveQueue::Capacity));
    OpenPort& open = m_ports[port];
    open.serial = std::move(serial);
    QObject::connect(open.serial.get(), &QSerialPort::readyRead, open.serial.get(), [&open] { TakeArrivals(open); });
    return SIO_OK;
}

int QtPortLibrary::OpenServer(int port, const QString& url)
{
    const RtuLine::ParsedEndpoint server = RtuLine::ParseEndpoint(url.toStdString());
    if (!server.endpoint)
        return Fail(port, SIO_OPENFAIL, QStringLiteral("%1 %2").arg(url, QString::fromStdString(server.error)));
    // Connecting waits for the line settings: listing the ports opens each number and
    // reaches no server that way.
    OpenPort& open = m_ports[port];
    open.server = std::make_unique<DeviceServerLink>(*server.endpoint);
    QObject::connect(&open.server->Socket(), &QTcpSocket::readyRead, &open.server->Socket(),
                     [&open] { TakeArrivals(open); });
    return SIO_OK;
}

int QtPortLibrary::sio_close(int port)
{
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return SIO_BADPORT;
    if (it->second.serial)
        it->second.serial->close();
    m_ports.erase(it);
    return SIO_OK;
}

int QtPortLibrary::sio_ioctl(int port, int baudCode, int mode)
{
    OpenPort* open = Find(port);
    if (!open)
        return SIO_BADPORT;
    const int baud = Global::CodeToBaud(baudCode);
    if (baud <= 0)
        return Fail(port, SIO_BADPARM, QStringLiteral("未知的波特率代码 %1").arg(baudCode));

    static constexpr QSerialPort::DataBits dataBits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                                         QSerialPort::Data8};
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (mode & 0x38) {
    case P_NONE: parity = QSerialPort::NoParity; break;
    case P_ODD: parity = QSerialPort::OddParity; break;
    case P_EVEN: parity = QSerialPort::EvenParity; break;
    default: return Fail(port, SIO_BADPARM, QStringLiteral("不支持的校验方式"));
    }
    const auto stopBits = (mode & STOP_2) ? QSerialPort::TwoStop : QSerialPort::OneStop;

    if (open->server) {
        open->server->baud = baud;
        if (const QString why = open->server->Connect(ConnectTimeoutMs); !why.isEmpty())
            return Fail(port, SIO_OPENFAIL, why);
        return SIO_OK;
    }
    QSerialPort& serial = *open->serial;
    if (!serial.setBaudRate(baud) || !serial.setDataBits(dataBits[mode & 0x03]) || !serial.setStopBits(stopBits))
        return Fail(port, SIO_BADPARM, OpenFailure::LineSettingsRefused(m_deviceFor(port)));
    if (!serial.setParity(parity)) {
        if (!IsPseudoTerminal(serial))
            return Fail(port, SIO_BADPARM, OpenFailure::LineSettingsRefused(m_deviceFor(port)));
        serial.clearError();
    }
    return SIO_OK;
}

int QtPortLibrary::sio_flowctrl(int port, int mode)
{
    OpenPort* open = Find(port);
    if (!open)
        return SIO_BADPORT;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if ((mode & FLOW_HARDWARE) && (mode & FLOW_SOFTWARE))
        return Fail(port, SIO_BADPARM, QStringLiteral("不能同时使用硬件和软件流控"));
    if (mode & FLOW_HARDWARE)
        flow = QSerialPort::HardwareControl;
    else if (mode & FLOW_SOFTWARE)
        flow = QSerialPort::SoftwareControl;
    if (open->server)
        return SIO_OK;  // the server's serial side has its own
    if (!open->serial->setFlowControl(flow))
        return Fail(port, SIO_FAIL, OpenFailure::LineSettingsRefused(m_deviceFor(port)));
    return SIO_OK;
}

int QtPortLibrary::SetModemLine(int port, bool (QSerialPort::*set)(bool), int level)
{
    OpenPort* open = Find(port);
    if (!open)
        return SIO_BADPORT;
    if (open->server)
        return SIO_OK;  // no modem lines over a network
    QSerialPort& serial = *open->serial;
    if ((serial.*set)(level != 0))
        return SIO_OK;
    // A pseudo-terminal or a bare UART without modem-control lines: nothing to set.
    if (serial.error() == QSerialPort::UnsupportedOperationError) {
        serial.clearError();
        return SIO_OK;
    }
    return Fail(port, SIO_FAIL, OpenFailure::LineSettingsRefused(m_deviceFor(port)));
}

int QtPortLibrary::sio_DTR(int port, int level)
{
    return SetModemLine(port, &QSerialPort::setDataTerminalReady, level);
}

int QtPortLibrary::sio_RTS(int port, int level)
{
    return SetModemLine(port, &QSerialPort::setRequestToSend, level);
}

long QtPortLibrary::sio_getbaud(int port)
{
    OpenPort* open = Find(port);
    if (!open)
        return SIO_BADPORT;
    return open->server ? open->server->baud : open->serial->baudRate();
}

int QtPortLibrary::sio_GetWriteTimeouts(int port, unsigned long& totalTimeoutMs)
{
    OpenPort* open = Find(port);
    if (!open)
        return SIO_BADPORT;
    totalTimeoutMs = open->writeTimeoutMs;
    return SIO_OK;
}

int QtPortLibrary::sio_SetWriteTimeouts(int port, unsigned long totalTimeoutMs)
{
    OpenPort* open = Find(port);
    if (!open)
        return SIO_BADPORT;
    open->writeTimeoutMs = totalTimeoutMs;
    return SIO_OK;
}

int QtPortLibrary::sio_write(int port, const char* buf, int len)
{
    OpenPort* open = Find(port);
    if (!open)
        return SIO_BADPORT;
    if (open->lost)
        return SIO_PORTLOST;
    if (open->server) {
        if (!open->server->IsConnected())
            return Fail(port, SIO_PORTLOST, QStringLiteral("设备服务器已断开连接"));
        const int timeoutMs = open->writeTimeoutMs == 0 ? -1 : static_cast<int>(open->writeTimeoutMs);
        if (const QString why = open->server->Write(buf, len, timeoutMs); !why.isEmpty())
            return Fail(port, SIO_FAIL, why);
        return len;
    }
    QSerialPort& serial = *open->serial;
    if (serial.write(buf, len) != len)
        return Fail(port, SIO_FAIL, serial.errorString());

    QDeadlineTimer deadline = open->writeTimeoutMs == 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                         : QDeadlineTimer(static_cast<qint64>(open->writeTimeoutMs));
    while (serial.bytesToWrite() > 0) {
        if (!serial.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) || deadline.hasExpired())
            break;
    }
    const qint64 unsent = serial.bytesToWrite();
    if (unsent > 0) {
        // What missed the time-out is dropped, so it cannot reach the line after a later frame.
        serial.clear(QSerialPort::Output);
        return Fail(port, SIO_FAIL, QStringLiteral("写超时"));
    }
    return len;
}

void QtPortLibrary::TakeArrivals(OpenPort& open)
{
    if (open.server) {
        open.server->TakeArrivals(open.received);
        return;
    }
    char chunk[1024];
    qint64 n = 0;
    // Reading Qt's buffer empty also lets it read the descriptor again once it was full.
    while ((n = open.serial->read(chunk, sizeof chunk)) > 0)
        open.received.Push(chunk, static_cast<std::size_t>(n));
}

std::size_t QtPortLibrary::BufferedBytes(int port)
{
    OpenPort* open = Find(port);
    if (!open)
        return 0;
    return open->received.Size() + (open->server ? open->server->BufferedBytes()
                                                 : static_cast<std::size_t>(open->serial->bytesAvailable()));
}

bool QtPortLibrary::HasGoneAway(OpenPort& open) const
{
    if (open.server)
        return !open.server->IsConnected();
    if (open.serial->error() == QSerialPort::ResourceError)
        return true;
#ifdef Q_OS_UNIX
    // A hung-up terminal (adapter unplugged, far end of a pseudo-terminal closed) reads as
    // endless empty input; only the hang-up flag tells it from a quiet line.
    pollfd pfd{static_cast<int>(open.serial->handle()), POLLIN, 0};
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
#endif
    return false;
}

int QtPortLibrary::sio_read(int port, char* buf, int len)
{
    OpenPort* open = Find(port);
    if (!open)
        return SIO_BADPORT;
    if (open->lost)
        return SIO_PORTLOST;
    // Asked before anything held is handed out: a device that vanished in the middle of a
    // flood is reported on this poll, not once its backlog has been read.
    if (HasGoneAway(*open)) {
        open->lost = true;
        if (open->server)
            return Fail(port, SIO_PORTLOST, QStringLiteral("设备服务器已断开连接"));
        // Closing stops Qt's read notifier, which a hung-up device keeps firing.
        open->serial->close();
        return Fail(port, SIO_PORTLOST, QStringLiteral("设备已断开"));
    }
    TakeArrivals(*open);
    return len > 0 ? static_cast<int>(open->received.Take(buf, static_cast<std::size_t>(len))) : 0;
}
