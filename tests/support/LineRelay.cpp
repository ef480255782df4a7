#include "tests/support/LineRelay.h"

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes that make no reply end at this much silence.
constexpr std::chrono::milliseconds JunkSilence{50};
constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr std::size_t RequestLength = 8;

// The length of the reply that starts with `bytes` (functions 03, 04 and 06 and their
// exceptions), 0 while too little has come to tell or for any other function.
std::size_t ReplyLength(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 3)
        return 0;
    if (bytes[1] & ExceptionFlag)
        return 5;
    if (bytes[1] == 0x06)
        return 8;
    if (bytes[1] == 0x03 || bytes[1] == 0x04)
        return 5u + bytes[2];
    return 0;
}

int PollMs(Clock::time_point until)
{
    const auto now = Clock::now();
    if (now >= until)
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
}

bool MakeRaw(int fd)
{
    termios raw{};
    if (::tcgetattr(fd, &raw) != 0)
        return false;
    ::cfmakeraw(&raw);
    return ::tcsetattr(fd, TCSANOW, &raw) == 0;
}

}  // namespace

LineRelay::LineRelay(const std::string& moduleDevice, std::vector<ReplyFault> faults)
    : m_faults(std::move(faults)), m_counted(m_faults.size(), 0)
{
    char name[256] = {};
    if (::openpty(&m_programSide, &m_programPort, name, nullptr, nullptr) != 0)
        return;
    m_module = ::open(moduleDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_module < 0 || !MakeRaw(m_programPort) || !MakeRaw(m_module))
        return;
    ::fcntl(m_programSide, F_SETFL, ::fcntl(m_programSide, F_GETFL) | O_NONBLOCK);
    m_devicePath = name;
    m_thread = std::thread([this] { Run(); });
}

LineRelay::~LineRelay()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : {m_programSide, m_programPort, m_module})
        if (fd >= 0)
            ::close(fd);
}

void LineRelay::FollowLineSettings()
{
    // The module judges a request by the settings of its own line, which are these.
    termios program{};
    termios module{};
    if (::tcgetattr(m_programPort, &program) != 0 || ::tcgetattr(m_module, &module) != 0)
        return;
    if (::cfgetospeed(&program) == ::cfgetospeed(&module) && program.c_cflag == module.c_cflag)
        return;
    module.c_cflag = program.c_cflag;
    ::cfsetispeed(&module, ::cfgetispeed(&program));
    ::cfsetospeed(&module, ::cfgetospeed(&program));
    ::tcsetattr(m_module, TCSANOW, &module);
}

void LineRelay::Send(const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(m_programSide, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            return;
        done += static_cast<std::size_t>(wrote);
    }
}

void LineRelay::Deliver(const std::vector<std::uint8_t>& reply, std::vector<Held>& held)
{
    const bool known = m_lastRequest.size() == RequestLength;
    const int function = known ? m_lastRequest[1] : -1;
    const int reg = known ? (m_lastRequest[2] << 8) | m_lastRequest[3] : -1;
    auto fault = m_faults.end();
    for (std::size_t i = 0; i < m_faults.size(); ++i) {
        const ReplyFault& f = m_faults[i];
        if ((f.function != 0 && f.function != function) || (f.reg >= 0 && f.reg != reg))
            continue;
        if (++m_counted[i] == f.nth && fault == m_faults.end())
            fault = m_faults.begin() + static_cast<std::ptrdiff_t>(i);
    }
    const std::vector<std::uint8_t> earlier = m_lastDelivered;
    m_lastDelivered = reply;
    if (fault == m_faults.end()) {
        Send(reply);
        return;
    }
    ++m_faultsDone;
    std::vector<std::uint8_t> sent = reply;
    switch (fault->kind) {
    case ReplyFault::Kind::Drop: return;
    case ReplyFault::Kind::Delay: held.push_back({Clock::now() + fault->delay, reply}); return;
    case ReplyFault::Kind::Duplicate:
        if (fault->delay > std::chrono::milliseconds::zero())
            held.push_back({Clock::now() + fault->delay, reply});
        else
            sent.insert(sent.end(), reply.begin(), reply.end());
        break;
    case ReplyFault::Kind::StaleBefore: sent.insert(sent.begin(), earlier.begin(), earlier.end()); break;
    case ReplyFault::Kind::Corrupt: sent[sent.size() / 2] ^= 0x01; break;
    }
    Send(sent);
}

void LineRelay::Run()
{
    std::vector<std::uint8_t> reply;
    Clock::time_point lastByte;
    std::vector<Held> held;
    std::array<std::uint8_t, 512> chunk{};
    while (!m_stop) {
        auto wakeAt = Clock::now() + std::chrono::milliseconds(20);
        if (!reply.empty())
            wakeAt = std::min(wakeAt, lastByte + JunkSilence);
        for (const Held& h : held)
            wakeAt = std::min(wakeAt, h.at);
        pollfd fds[2] = {{m_programSide, POLLIN, 0}, {m_module, POLLIN, 0}};
        if (::poll(fds, 2, PollMs(wakeAt)) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const ssize_t got = ::read(m_programSide, chunk.data(), chunk.size());
            if (got > 0) {
                // Every request here is eight bytes: the last eight that came are the one in hand.
                m_lastRequest.insert(m_lastRequest.end(), chunk.begin(), chunk.begin() + got);
                if (m_lastRequest.size() > RequestLength)
                    m_lastRequest.erase(m_lastRequest.begin(), m_lastRequest.end() - RequestLength);
                m_requestBytes += static_cast<int>(got);
                FollowLineSettings();
                for (ssize_t done = 0; done < got;) {
                    const ssize_t wrote = ::write(m_module, chunk.data() + done, static_cast<std::size_t>(got - done));
                    if (wrote <= 0)
                        break;
                    done += wrote;
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t got = ::read(m_module, chunk.data(), chunk.size());
            if (got > 0) {
                reply.insert(reply.end(), chunk.begin(), chunk.begin() + got);
                lastByte = Clock::now();
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // The module has gone: what the program sends meets silence, as on a cut cable.
            ::close(m_module);
            m_module = -1;
        }
        // A module paces its reply at the line's rate, and a loaded machine may pause it
        // anywhere: a reply ends at its own length.
        while (ReplyLength(reply) != 0 && reply.size() >= ReplyLength(reply)) {
            const auto end = reply.begin() + static_cast<std::ptrdiff_t>(ReplyLength(reply));
            Deliver({reply.begin(), end}, held);
            reply.erase(reply.begin(), end);
        }
        if (!reply.empty() && Clock::now() >= lastByte + JunkSilence) {
            Deliver(reply, held);
            reply.clear();
        }
        const auto now = Clock::now();
        for (auto h = held.begin(); h != held.end();) {
            if (h->at > now) {
                ++h;
                continue;
            }
            Send(h->bytes);
            h = held.erase(h);
        }
    }
}
