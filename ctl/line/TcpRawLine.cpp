#include "ctl/line/TcpRawLine.h"

#include "ctl/line/EndpointRefusal.h"
#include "ctl/text/ErrnoText.h"
#include "ctl/text/Tr.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace Vk35Ctl {

namespace {

// RTU bytes held read and not yet taken, and bytes read in one go, at most: far above any frame.
constexpr std::size_t HeldAtMost = 4096;

using Clock = std::chrono::steady_clock;

// A server that serves one client at a time closes a further one as soon as it has taken it:
// on a local network that comes within a few milliseconds, on a loaded machine later.
constexpr std::chrono::milliseconds BusyWindow{200};
// Keep-alive: probes from 5 s of silence, 2 s apart, 3 of them; a send unacknowledged for
// 10 s ends the link as well.
constexpr int KeepIdleSeconds = 5;
constexpr int KeepIntervalSeconds = 2;
constexpr int KeepProbes = 3;
constexpr unsigned UserTimeoutMs = 10000;

// A Modbus device, a device server and a gateway answer in binary frames, never in a line of
// text: a web server, a shell or a mail server on the port answers with one. The first bytes
// the server sends are looked at this far for it.
constexpr std::size_t OpeningJudged = 128;
constexpr std::size_t ShortestForeignLine = 4;

std::string BusyText()
{
    return Tr("line", "the server took the connection and closed it at once: it is busy (many serve one client at a "
                      "time)");
}

std::string ClosedOnRequestText(const RtuLine::Endpoint& endpoint)
{
    if (endpoint.transport == RtuLine::Transport::ModbusTcp)
        return Tr("line", "the server closed the connection on the request without answering it");
    RtuLine::Endpoint gateway = endpoint;
    gateway.transport = RtuLine::Transport::ModbusTcp;
    return Tr("line", "the server closed the connection on the request without answering it: a Modbus TCP gateway "
                      "does so with a raw RTU frame; if it is one, name it %1")
        .arg(gateway.Url());
}

bool IsText(std::uint8_t byte)
{
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t';
}

enum class Opening { Undecided, Modbus, Foreign };

// Whether what the server sent first is a line of text: no reply of Modbus's is, since its
// function byte (or an MBAP header's protocol id) is never a printable character.
Opening JudgeOpening(const Module1::Bytes& opening)
{
    for (std::size_t i = 0; i < opening.size(); ++i) {
        if (opening[i] == '\r' || opening[i] == '\n')
            return i >= ShortestForeignLine ? Opening::Foreign : Opening::Modbus;
        if (!IsText(opening[i]))
            return Opening::Modbus;
    }
    return opening.size() >= OpeningJudged ? Opening::Modbus : Opening::Undecided;
}

std::string ForeignText(const RtuLine::Endpoint& endpoint, const Module1::Bytes& opening)
{
    const auto lineEnd = std::find_if(opening.begin(), opening.end(), [](std::uint8_t b) { return !IsText(b); });
    return Tr("line", "the server at %1 answers in another protocol (\"%2\"): it is no Modbus RTU or Modbus "
                      "TCP device")
        .arg(endpoint.Url())
        .arg(std::string(opening.begin(), lineEnd));
}

int MillisecondsUntil(Clock::time_point until)
{
    const auto now = Clock::now();
    if (now >= until)
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
}

struct AddressList {
    addrinfo* first = nullptr;
    ~AddressList()
    {
        if (first)
            freeaddrinfo(first);
    }
};

// Empty when resolved into `list`, else why not.
std::string Resolve(const RtuLine::Endpoint& endpoint, AddressList& list)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    const std::string port = std::to_string(endpoint.port);
    const int result = getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &list.first);
    if (result == 0)
        return {};
    if (result == EAI_SYSTEM)
        return ErrnoText(errno);
    return gai_strerror(result);
}

bool SetOption(int fd, int level, int name, int value)
{
    return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

bool KeepAlive(int fd)
{
    const unsigned userTimeout = UserTimeoutMs;
    return SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1) && SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, KeepIdleSeconds)
           && SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, KeepIntervalSeconds)
           && SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, KeepProbes)
           && setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) == 0;
}

// A connected socket in `fd`, or why there is none. Waits for the connection until `deadline`.
std::string Connect(const addrinfo& address, Clock::time_point deadline, int& fd)
{
    fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return ErrnoText(errno);
    if (connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return {};
    if (errno != EINPROGRESS)
        return ErrnoText(errno);
    while (true) {
        pollfd writable{fd, POLLOUT, 0};
        const int ready = poll(&writable, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return ErrnoText(errno);
        if (ready == 0)
            return Tr("line", "no answer to the connection in time");
        break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return ErrnoText(errno);
    if (error == ECONNREFUSED)
        return Tr("line", "connection refused (no server listens there)");
    return error == 0 ? std::string() : ErrnoText(error);
}

}  // namespace

TcpRawLine::TcpRawLine(TcpOptions options) : m_options(options)
{
}

TcpRawLine::~TcpRawLine()
{
    Close();
}

std::string TcpRawLine::Open(const std::string& device, const Line& line, Access access)
{
    Close();
    const RtuLine::ParsedEndpoint parsed = RtuLine::ParseEndpoint(device);
    if (!parsed.endpoint)
        return EndpointRefusal(parsed, Tr("line", "the address"));
    AddressList addresses;
    if (const std::string why = Resolve(*parsed.endpoint, addresses); !why.empty())
        return Tr("line", "cannot find the host %1: %2").arg(parsed.endpoint->host).arg(why);

    const auto deadline = Clock::now() + m_options.connectTimeout;
    std::string why;
    for (const addrinfo* address = addresses.first; address; address = address->ai_next) {
        int fd = -1;
        why = Connect(*address, deadline, fd);
        if (why.empty()) {
            m_fd = fd;
            break;
        }
        if (fd >= 0)
            close(fd);
    }
    if (m_fd < 0)
        return why;

    const bool set = SetOption(m_fd, IPPROTO_TCP, TCP_NODELAY, 1) && (!m_options.keepAlive || KeepAlive(m_fd));
    if (!set) {
        why = ErrnoText(errno);
        Close();
        return Tr("line", "the connection cannot be set up: %1").arg(why);
    }
    pollfd closing{m_fd, POLLIN, 0};
    const int ready = poll(&closing, 1, static_cast<int>(BusyWindow.count()));
    if (ready > 0) {
        // A Modbus server never speaks first; a shell's or a mail server's greeting comes here.
        Module1::Bytes peeked(OpeningJudged);
        const ssize_t got = recv(m_fd, peeked.data(), peeked.size(), MSG_PEEK);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            Close();
            return BusyText();
        }
        peeked.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (JudgeOpening(peeked) == Opening::Foreign) {
            Close();
            return ForeignText(*parsed.endpoint, peeked);
        }
    }
    m_endpoint = parsed.endpoint;
    m_line = line;
    m_access = access;
    return {};
}

void TcpRawLine::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_endpoint.reset();
    m_trouble.clear();
    m_heardAnything = false;
    m_sentAnything = false;
    m_openingIsModbus = false;
    m_firstBytes.clear();
    m_rtu.clear();
    m_mbap = {};
    m_awaited.reset();
}

void TcpRawLine::Ended(const std::string& why)
{
    if (!m_trouble.empty())
        return;
    if (m_heardAnything)
        m_trouble = why;
    else
        m_trouble = m_sentAnything ? ClosedOnRequestText(*m_endpoint) : BusyText();
}

bool TcpRawLine::Foreign(const std::uint8_t* bytes, std::size_t size)
{
    if (m_openingIsModbus)
        return false;
    m_firstBytes.insert(m_firstBytes.end(), bytes, bytes + std::min(size, OpeningJudged - m_firstBytes.size()));
    const Opening opening = JudgeOpening(m_firstBytes);
    m_openingIsModbus = opening == Opening::Modbus;
    if (opening != Opening::Foreign)
        return false;
    m_trouble = ForeignText(*m_endpoint, m_firstBytes);
    return true;
}

bool TcpRawLine::Receive()
{
    std::array<std::uint8_t, 512> chunk{};
    // A server that floods is read no faster than its bytes are taken, and a call returns
    // even while bytes keep coming: the rest waits in the socket, whose buffer the kernel
    // bounds, as a serial port's does.
    for (std::size_t read = 0; read < HeldAtMost && m_rtu.size() < HeldAtMost; read += chunk.size()) {
        const ssize_t got = recv(m_fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (got == 0) {
            Ended(Tr("line", "the server closed the connection"));
            return false;
        }
        if (got < 0) {
            const int error = errno;  // before Tr, which may touch it
            Ended(Tr("line", "the connection broke: %1").arg(ErrnoText(error)));
            return false;
        }
        const auto size = static_cast<std::size_t>(got);
        if (Foreign(chunk.data(), size))
            return false;
        m_heardAnything = true;
        if (m_endpoint->transport == RtuLine::Transport::RtuOverTcp) {
            m_rtu.insert(m_rtu.end(), chunk.begin(), chunk.begin() + got);
            continue;
        }
        m_mbap.Push(chunk.data(), size);
        while (const auto frame = m_mbap.Next()) {
            // A reply to an earlier request, late past its time-out, answers nothing now.
            if (m_awaited && frame->transaction == *m_awaited) {
                const Module1::Bytes rtu = Module1::RtuFromMbap(*frame);
                m_rtu.insert(m_rtu.end(), rtu.begin(), rtu.end());
            }
        }
    }
    return true;
}

std::size_t TcpRawLine::Discard()
{
    if (m_fd >= 0)
        Receive();
    const std::size_t dropped = m_rtu.size();
    m_rtu.clear();
    return dropped;
}

bool TcpRawLine::Send(const Module1::Bytes& bytes)
{
    if (m_fd < 0 || !m_trouble.empty() || m_access == Access::Listen)
        return false;
    Module1::Bytes wire = bytes;
    if (m_endpoint->transport == RtuLine::Transport::ModbusTcp) {
        const auto wrapped = Module1::MbapFromRtu(bytes, ++m_transaction);
        if (!wrapped)
            return false;
        wire = *wrapped;
        m_awaited = m_transaction;
    }
    std::size_t done = 0;
    while (done < wire.size()) {
        const ssize_t wrote = send(m_fd, wire.data() + done, wire.size() - done, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno == EAGAIN) {
            pollfd writable{m_fd, POLLOUT, 0};
            if (poll(&writable, 1, static_cast<int>(m_options.connectTimeout.count())) <= 0) {
                Ended(Tr("line", "the server takes no more bytes"));
                return false;
            }
            continue;
        }
        if (wrote <= 0) {
            const int error = errno;  // before Tr, which may touch it
            Ended(Tr("line", "the connection broke: %1").arg(ErrnoText(error)));
            return false;
        }
        done += static_cast<std::size_t>(wrote);
        m_sentAnything = true;
    }
    return true;
}

RawLine::Wait TcpRawLine::ReadSome(Module1::Bytes& into, std::size_t room, Clock::duration timeout)
{
    if (!m_rtu.empty())
        return Take(into, room);
    if (m_fd < 0 || !m_trouble.empty())
        return Wait::Failed;
    const auto deadline = Clock::now() + timeout;
    while (m_rtu.empty()) {
        pollfd readable{m_fd, POLLIN, 0};
        const int ready = poll(&readable, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR) {
            const int error = errno;  // before Tr, which may touch it
            Ended(Tr("line", "the connection failed: %1").arg(ErrnoText(error)));
            return Wait::Failed;
        }
        // What came before the end is still read; the next read fails.
        if (ready > 0 && !Receive())
            return m_rtu.empty() ? Wait::Failed : Take(into, room);
        // Bytes that are no part of an awaited reply (a stale MBAP frame) do not end the wait.
        if (ready == 0 && m_rtu.empty())
            return Wait::Silence;
    }
    return Take(into, room);
}

RawLine::Wait TcpRawLine::Take(Module1::Bytes& into, std::size_t room)
{
    const auto taken = static_cast<std::ptrdiff_t>(std::min(room, m_rtu.size()));
    into.insert(into.end(), m_rtu.begin(), m_rtu.begin() + taken);
    m_rtu.erase(m_rtu.begin(), m_rtu.begin() + taken);
    return Wait::Bytes;
}

std::string UnresolvableHost(const RtuLine::Endpoint& endpoint)
{
    AddressList addresses;
    const std::string why = Resolve(endpoint, addresses);
    return why.empty() ? std::string() : Tr("line", "cannot find the host %1: %2").arg(endpoint.host).arg(why).str();
}

}  // namespace Vk35Ctl
