#include "sim/PseudoTerminal.h"

#include "rtuline/ExactRate.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Vk35Sim {

namespace {

[[noreturn]] void ThrowLastError(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PseudoTerminal::PseudoTerminal(unsigned rate)
    : m_master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (m_master.get() < 0)
        ThrowLastError("posix_openpt");
    if (grantpt(m_master.get()) != 0 || unlockpt(m_master.get()) != 0)
        ThrowLastError("unlocking the pseudo-terminal");
    char path[128];
    if (ptsname_r(m_master.get(), path, sizeof path) != 0)
        ThrowLastError("ptsname_r");
    m_devicePath = path;

    m_line = UniqueFd(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (m_line.get() < 0)
        ThrowLastError(path);
    // A serial port library puts back the settings it found when it closes the port; raw
    // ones, so that bytes pass unchanged whoever opens the line next.
    termios settings{};
    if (tcgetattr(m_line.get(), &settings) != 0)
        ThrowLastError("tcgetattr");
    cfmakeraw(&settings);
    if (tcsetattr(m_line.get(), TCSANOW, &settings) != 0)
        ThrowLastError("tcsetattr");
    if (!RtuLine::SetExactRate(m_line.get(), rate))
        ThrowLastError("setting the line rate");
}

std::optional<unsigned> PseudoTerminal::LineRate() const
{
    return RtuLine::ReadRate(m_line.get());
}

std::size_t PseudoTerminal::Read(std::uint8_t* into, std::size_t size)
{
    while (true) {
        const ssize_t count = ::read(m_master.get(), into, size);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR)
            ThrowLastError("reading the pseudo-terminal");
    }
}

void PseudoTerminal::Write(const Module1::Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(m_master.get(), bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        if (count < 0)
            ThrowLastError("writing the pseudo-terminal");
        done += static_cast<std::size_t>(count);
    }
}

}  // namespace Vk35Sim
