#include "ctl/line/PosixRawLine.h"

#include "ctl/text/ErrnoText.h"
#include "ctl/text/Tr.h"

#include "rtuline/ExactRate.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Vk35Ctl {

namespace {

void SetFraming(termios& settings, const Line& line)
{
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~(CSTOPB | PARENB | PARODD);
    if (line.stopBits == 2)
        settings.c_cflag |= CSTOPB;
    if (line.parity != 'N')
        settings.c_cflag |= PARENB;
    if (line.parity == 'O')
        settings.c_cflag |= PARODD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
}

}  // namespace

PosixRawLine::~PosixRawLine()
{
    Close();
}

std::string PosixRawLine::Open(const std::string& device, const Line& line, Access access)
{
    Close();
    const int mode = access == Access::Listen ? O_RDONLY : O_RDWR;
    m_fd = open(device.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return ErrnoText(errno);
    termios settings{};
    const bool set = tcgetattr(m_fd, &settings) == 0 && (SetFraming(settings, line), true)
                     && tcsetattr(m_fd, TCSANOW, &settings) == 0;
    if (!set) {
        const std::string why = ErrnoText(errno);
        Close();
        return Tr("line", "not a serial line: %1").arg(why);
    }
    if (!RtuLine::SetExactRate(m_fd, line.baud)) {
        Close();
        return Tr("line", "the port does not take %1 baud").arg(line.baud);
    }
    // Exclusive when it talks: a further open of the tty by anyone but root fails while this
    // one holds it. A listener puts nothing on the line, and may share it.
    if (access == Access::Talk && ioctl(m_fd, TIOCEXCL) != 0) {
        const std::string why = ErrnoText(errno);
        Close();
        return Tr("line", "the port cannot be held for this program alone: %1").arg(why);
    }
    m_line = line;
    m_droppedOnOpen = Discard();
    return {};
}

void PosixRawLine::Close()
{
    if (m_fd >= 0) {
        ioctl(m_fd, TIOCNXCL);  // the close below ends the hold anyway
        close(m_fd);
    }
    m_fd = -1;
}

std::size_t PosixRawLine::Discard()
{
    // Read first, so that what is dropped can be told; the flush then takes what the driver
    // still holds back.
    std::size_t dropped = 0;
    std::uint8_t chunk[256];
    ssize_t got = 0;
    while ((got = read(m_fd, chunk, sizeof chunk)) > 0)
        dropped += static_cast<std::size_t>(got);
    tcflush(m_fd, TCIFLUSH);
    return dropped;
}

bool PosixRawLine::Send(const Module1::Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(m_fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EAGAIN) {
            pollfd writable{m_fd, POLLOUT, 0};
            poll(&writable, 1, 100);
            continue;
        }
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return tcdrain(m_fd) == 0;
}

RawLine::Wait PosixRawLine::ReadSome(Module1::Bytes& into, std::size_t room, Clock::duration timeout)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    pollfd readable{m_fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(std::max<long long>(ms, 0)));
    if (ready < 0)
        return errno == EINTR ? Wait::Silence : Wait::Failed;
    if (ready == 0)
        return Wait::Silence;
    std::uint8_t chunk[256];
    const ssize_t got = read(m_fd, chunk, std::min(room, sizeof chunk));
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return Wait::Silence;
    // A hung-up line reads as empty while poll keeps saying it is readable.
    if (got <= 0)
        return Wait::Failed;
    into.insert(into.end(), chunk, chunk + got);
    return Wait::Bytes;
}

}  // namespace Vk35Ctl
