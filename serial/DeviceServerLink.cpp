#include "serial/DeviceServerLink.h"

#include "rtuline/LockPath.h"

#include <QHostAddress>

DeviceServerLink::DeviceServerLink(RtuLine::Endpoint endpoint) : m_endpoint(std::move(endpoint)) {}

QString DeviceServerLink::Connect(int timeoutMs)
{
    const QString url = QString::fromStdString(m_endpoint.Url());
    if (IsConnected())
        return {};
    if (!m_lock) {
        const std::string path = RtuLine::LockFilePath(m_endpoint.Url());
        if (path.empty())
            return QStringLiteral("%1 无法加锁：没有可写的锁目录").arg(url);
        auto lock = std::make_unique<QLockFile>(QString::fromStdString(path));
        if (!lock->tryLock(0)) {
            qint64 pid = 0;
            QString host, program;
            if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &program))
                return QStringLiteral("%1 正被另一个程序使用（进程 %2）").arg(url).arg(pid);
            return QStringLiteral("%1 无法加锁：%2 无法创建").arg(url, lock->fileName());
        }
        m_lock = std::move(lock);
    }
    m_socket.connectToHost(QString::fromStdString(m_endpoint.host), m_endpoint.port);
    if (!m_socket.waitForConnected(timeoutMs)) {
        const QString why = m_socket.error() == QAbstractSocket::HostNotFoundError
                                ? QStringLiteral("找不到主机 %1").arg(QString::fromStdString(m_endpoint.host))
                            : m_socket.error() == QAbstractSocket::ConnectionRefusedError
                                ? QStringLiteral("连接被拒绝")
                            : m_socket.state() != QAbstractSocket::UnconnectedState
                                ? QStringLiteral("%1 ms 内未连上").arg(timeoutMs)
                                : m_socket.errorString();
        m_socket.abort();
        return QStringLiteral("无法连接 %1：%2").arg(url, why);
    }
    // A request is one small write: sent at once, not held back to be joined with the next.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return {};
}

bool DeviceServerLink::IsConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

QString DeviceServerLink::Write(const char* bytes, int count, int timeoutMs)
{
    QByteArray out(bytes, count);
    if (m_endpoint.transport == RtuLine::Transport::ModbusTcp) {
        const Module1::Bytes rtu(bytes, bytes + count);
        const auto adu = Module1::MbapFromRtu(rtu, ++m_transaction);
        if (!adu)
            return QStringLiteral("该帧校验错误，无法转为 Modbus TCP 发送");
        out = QByteArray(reinterpret_cast<const char*>(adu->data()), static_cast<qsizetype>(adu->size()));
        m_awaited = m_transaction;
    }
    if (m_socket.write(out) != out.size())
        return m_socket.errorString();
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(timeoutMs)) {
            // What is left would reach the server after a later frame, and a frame cut short
            // leaves the stream with no place to start again: the link goes with it.
            m_socket.abort();
            return QStringLiteral("写超时");
        }
    }
    return {};
}

void DeviceServerLink::TakeArrivals(ReceiveQueue& received)
{
    char chunk[1024];
    qint64 n = 0;
    while ((n = m_socket.read(chunk, sizeof chunk)) > 0) {
        if (m_endpoint.transport == RtuLine::Transport::RtuOverTcp) {
            received.Push(chunk, static_cast<std::size_t>(n));
            continue;
        }
        m_mbap.Push(reinterpret_cast<const std::uint8_t*>(chunk), static_cast<std::size_t>(n));
        while (const auto frame = m_mbap.Next()) {
            // A reply that comes after its request was given up belongs to no request now.
            if (frame->transaction != m_awaited)
                continue;
            const Module1::Bytes rtu = Module1::RtuFromMbap(*frame);
            received.Push(reinterpret_cast<const char*>(rtu.data()), rtu.size());
        }
    }
}

std::size_t DeviceServerLink::BufferedBytes() const
{
    return static_cast<std::size_t>(m_socket.bytesAvailable());
}
