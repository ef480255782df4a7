#include "tests/support/Pty.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

Pty::Pty()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return;
    m_slavePath = QString::fromLocal8Bit(name);
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void Pty::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

qsizetype Pty::TryWrite(const char* bytes, qsizetype count)
{
    const auto n = ::write(m_master, bytes, static_cast<size_t>(count));
    return n > 0 ? n : 0;
}

QByteArray Pty::Read(int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd pfd{m_master, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left)) <= 0)
            continue;
        char buf[1024];
        const auto n = ::read(m_master, buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
    }
    return got;
}

QByteArray Pty::ReadFor(int timeoutMs)
{
    return Read(1 << 20, timeoutMs);
}

QByteArray Pty::ReadAvailable()
{
    QByteArray got;
    char buf[1024];
    ssize_t n = 0;
    while (m_master >= 0 && (n = ::read(m_master, buf, sizeof buf)) > 0)
        got.append(buf, n);
    return got;
}

termios Pty::LineSettings() const
{
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    return settings;
}

void Pty::HangUp()
{
    ::close(m_master);
    m_master = -1;
    ::close(m_slave);
    m_slave = -1;
}
