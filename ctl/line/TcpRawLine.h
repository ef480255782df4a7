#pragma once

#include "codec/Mbap.h"
#include "ctl/line/RawLine.h"
#include "rtuline/Endpoint.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Vk35Ctl {

inline constexpr std::chrono::milliseconds DefaultConnectTimeout{3000};

// How a device server is connected to.
struct TcpOptions {
    std::chrono::milliseconds connectTimeout = DefaultConnectTimeout;
    // For a link held open long: a server that vanished without closing (power lost, cable
    // pulled) is noticed within about ten seconds instead of never.
    bool keepAlive = false;
};

// A module behind a device server, reached by "rtuovertcp://HOST:PORT" or "tcp://HOST[:PORT]"
// where a serial line's device path would stand. Callers see RTU frames with their CRC either
// way: towards a Modbus TCP gateway each frame sent is wrapped in an MBAP header with the next
// transaction id, and only a reply that carries the id of the last frame sent is passed on,
// unwrapped, with a CRC made for it.
// The line settings are kept for their timing only: the server's serial side has its own.
class TcpRawLine final : public RawLine {
public:
    explicit TcpRawLine(TcpOptions options = {});
    ~TcpRawLine() override;
    TcpRawLine(const TcpRawLine&) = delete;
    TcpRawLine& operator=(const TcpRawLine&) = delete;

    // `device` is the server's URL. A server that takes the connection and closes it at once
    // is named as busy: many serve one client at a time. One that closes it on a request is
    // named as such, and one that answers in a line of text as speaking another protocol.
    std::string Open(const std::string& device, const Line& line, Access access) override;
    void Close() override;
    const Line& Settings() const override { return m_line; }

    std::size_t Discard() override;
    // A new connection holds nothing from before it.
    std::size_t DroppedOnOpen() const override { return 0; }
    bool Send(const Module1::Bytes& bytes) override;
    Wait ReadSome(Module1::Bytes& into, std::size_t room, Clock::duration timeout) override;

    Clock::time_point Now() const override { return Clock::now(); }

    // Why the connection ended, for the user, once Send or ReadSome has failed; empty before.
    const std::string& Trouble() const { return m_trouble; }

private:
    // Reads what the socket holds without waiting; false when the connection has ended.
    bool Receive();
    void Ended(const std::string& why);
    // True, with the trouble named, once the server's first bytes prove it speaks another
    // protocol; the bytes are then no part of any reply.
    bool Foreign(const std::uint8_t* bytes, std::size_t size);
    Wait Take(Module1::Bytes& into, std::size_t room);

    TcpOptions m_options;
    int m_fd = -1;
    Access m_access = Access::Talk;
    Line m_line;
    std::optional<RtuLine::Endpoint> m_endpoint;
    std::string m_trouble;
    bool m_heardAnything = false;
    bool m_sentAnything = false;
    bool m_openingIsModbus = false;  // the server's first bytes were judged: no text of another protocol
    Module1::Bytes m_firstBytes;     // what the server sent first, while it is judged
    Module1::Bytes m_rtu;  // RTU bytes received and not yet read
    Module1::MbapStream m_mbap;
    std::uint16_t m_transaction = 0;
    std::optional<std::uint16_t> m_awaited;
};

// Why `endpoint`'s host cannot be reached by name at all, or empty: a name that resolves to no
// address is a mistake in the command or the settings, not a server that failed.
std::string UnresolvableHost(const RtuLine::Endpoint& endpoint);

}  // namespace Vk35Ctl
