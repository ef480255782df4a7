#include "sim/TcpServer.h"

#include "sim/FrameLog.h"
#include "sim/SteadyTime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace Vk35Sim {

namespace {

// The module's pause between the end of a request and the start of its reply.
constexpr auto Turnaround = std::chrono::milliseconds(3);
// How long a gateway waits for the module before it answers for it.
constexpr auto GatewayTimeout = std::chrono::milliseconds(100);
constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr std::uint8_t GatewayTargetFailed = 0x0B;
constexpr std::uint8_t Broadcast = 0;

std::system_error SystemError(const char* what)
{
    return std::system_error(errno, std::generic_category(), what);
}

template <typename Duration>
std::chrono::steady_clock::duration Steady(Duration duration)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
}

}  // namespace

TcpServer::TcpServer(Module& module, LineFaults& faults, const StopSignals& stop, TcpOptions options)
    : m_module(module), m_faults(faults), m_stop(stop), m_options(options), m_serialSide(module.ActiveLine()),
      m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (m_listener.get() < 0)
        throw SystemError("socket");
    const int yes = 1;
    ::setsockopt(m_listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    // Loopback only: a simulated module never answers the plant's network.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw SystemError("bind");
    if (::listen(m_listener.get(), 4) != 0)
        throw SystemError("listen");
    socklen_t length = sizeof address;
    if (::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw SystemError("getsockname");
    m_port = ntohs(address.sin_port);
}

std::string TcpServer::Url() const
{
    return std::string(m_options.mbap ? "tcp" : "rtuovertcp") + "://127.0.0.1:" + std::to_string(m_port);
}

void TcpServer::Run()
{
    while (!m_stop.Requested()) {
        std::array<pollfd, 2> waiting{pollfd{m_listener.get(), POLLIN, 0}, pollfd{m_client.get(), POLLIN, 0}};
        const int ready = ::ppoll(waiting.data(), m_client.get() >= 0 ? 2 : 1, nullptr, &m_stop.WaitMask());
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw SystemError("ppoll");
        }
        // The client's end is heard before a newcomer is taken: a client that closes and comes
        // straight back is the one client again, not a second.
        if (m_client.get() >= 0 && (waiting[1].revents & (POLLIN | POLLHUP | POLLERR)))
            ReadClient();
        if (waiting[0].revents & POLLIN)
            AcceptClient();
    }
}

bool TcpServer::WaitUntil(Clock::time_point deadline) const
{
    while (!m_stop.Requested()) {
        const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
        const int ready = ::ppoll(nullptr, 0, &timeout, &m_stop.WaitMask());
        if (ready == 0)
            return true;
        if (ready < 0 && errno != EINTR)
            throw SystemError("ppoll");
    }
    return false;
}

void TcpServer::AcceptClient()
{
    UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (client.get() < 0)
        return;
    if (m_client.get() >= 0) {
        Log("--", {}, "(a second client: taken and let go, one at a time)");
        return;
    }
    // Each piece of a reply leaves as its own segment, as a device server sends it.
    const int yes = 1;
    ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    m_client = std::move(client);
    m_rtu = {};
    m_mbapStream = {};
    m_served = 0;
    Log("--", {}, "(a client connected)");
}

void TcpServer::CloseClient(const char* why)
{
    m_client = UniqueFd();
    Log("--", {}, why);
}

void TcpServer::ReadClient()
{
    std::array<std::uint8_t, 512> chunk{};
    const ssize_t count = ::recv(m_client.get(), chunk.data(), chunk.size(), 0);
    if (count <= 0) {
        if (count < 0 && errno == EINTR)
            return;
        CloseClient("(the client went)");
        return;
    }
    const auto size = static_cast<std::size_t>(count);
    if (m_options.mbap) {
        m_mbapStream.Append(chunk.data(), size);
        while (m_client.get() >= 0) {
            const auto request = m_mbapStream.Next();
            if (!request)
                break;
            Answer(request->rtu, request->transaction);
        }
        if (m_mbapStream.Broken() && m_client.get() >= 0)
            CloseClient("(not a Modbus TCP header: connection closed)");
        return;
    }
    m_rtu.Append(chunk.data(), size);
    while (m_client.get() >= 0) {
        const auto request = m_rtu.Next();
        if (!request)
            break;
        Answer(*request, std::nullopt);
    }
}

std::optional<Module1::Bytes> TcpServer::Serve(const Module1::Bytes& request)
{
    const SimTime now = SteadyNow();
    if (m_faults.Booting(now)) {
        Log("rx", request, "(still powering up: no reply)");
        return std::nullopt;
    }
    if (!(m_module.ActiveLine().baudPosition == m_serialSide.baudPosition
          && m_module.ActiveLine().parity == m_serialSide.parity
          && m_module.ActiveLine().stopBits == m_serialSide.stopBits)) {
        Log("rx", request, "(the module runs other line settings than the server: no reply)");
        return std::nullopt;
    }
    Log("rx", request);
    return m_faults.Deliver(request, m_module.Serve(request, now), now);
}

void TcpServer::Answer(const Module1::Bytes& request, std::optional<std::uint16_t> transaction)
{
    const auto heard =
        Clock::now() + Steady(RtuLine::WireTime(FramingOf(m_serialSide), static_cast<double>(request.size())));
    const auto reply = Serve(request);
    const auto replyStart = heard + Turnaround + m_faults.Options().latency;
    if (!transaction) {
        if (reply)
            Send(*reply, replyStart);
    } else if (request[0] == Broadcast) {
        Log("--", {}, "(unit 0: a broadcast, answered by nobody)");
    } else if (reply) {
        Send(MbapReply(*transaction, *reply), replyStart);
    } else {
        const Module1::Bytes failed = Module1::AppendCrc(
            {request[0], static_cast<std::uint8_t>(request[1] | ExceptionFlag), GatewayTargetFailed});
        Send(MbapReply(*transaction, failed), heard + GatewayTimeout);
    }
    if (++m_served == m_options.dropAfter && m_client.get() >= 0)
        CloseClient("(dropped after the requests ordered)");
}

void TcpServer::Send(const Module1::Bytes& bytes, Clock::time_point firstByteOnWire)
{
    std::vector<std::pair<std::size_t, Clock::time_point>> pieces;  // bytes up to, when sent
    const auto perByte = Steady(RtuLine::CharacterTime(FramingOf(m_serialSide)));
    const auto arrived = [&](std::size_t count) { return firstByteOnWire + perByte * static_cast<int>(count); };
    if (!m_options.pacing) {
        pieces.emplace_back(bytes.size(), Clock::now());
    } else if (m_options.packing.count() == 0) {
        pieces.emplace_back(bytes.size(), arrived(bytes.size()));
    } else {
        // The server sends what the serial side has brought in at each tick of its packing.
        auto tick = firstByteOnWire;
        for (std::size_t sent = 0; sent < bytes.size();) {
            tick += m_options.packing;
            std::size_t upTo = sent;
            while (upTo < bytes.size() && arrived(upTo + 1) <= tick)
                ++upTo;
            if (upTo > sent)
                pieces.emplace_back(upTo, tick);
            sent = upTo;
        }
    }
    std::size_t sent = 0;
    for (const auto& [upTo, when] : pieces) {
        if (!WaitUntil(when + m_options.latency))
            return;
        const ssize_t written = ::send(m_client.get(), bytes.data() + sent, upTo - sent, MSG_NOSIGNAL);
        if (written != static_cast<ssize_t>(upTo - sent)) {
            CloseClient("(the client is gone: reply dropped)");
            return;
        }
        sent = upTo;
    }
    Log("tx", bytes, pieces.size() > 1 ? "(in pieces)" : "");
}

void TcpServer::Log(const char* direction, const Module1::Bytes& frame, const char* note) const
{
    if (m_options.log)
        LogFrame(direction, frame, note);
}

}  // namespace Vk35Sim
