#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A module reached through an Ethernet device server instead of a serial device: a URL
// stands wherever a device path does.
namespace RtuLine {

enum class Transport {
    RtuOverTcp,  // a transparent server: RTU frames, CRC included, carried in the stream
    ModbusTcp,   // a gateway: an MBAP header, the unit id standing for the RTU station
};

inline constexpr std::uint16_t ModbusTcpPort = 502;

struct Endpoint {
    Transport transport = Transport::RtuOverTcp;
    std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
    std::uint16_t port = 0;

    // The URL written the one way, so that two spellings of one server share a lock.
    std::string Url() const;

    bool operator==(const Endpoint&) const = default;
};

// Why a text is no endpoint: a program that speaks another language words it from this and
// the detail, the part of the text at fault.
enum class EndpointProblem {
    None,
    NotAUrl,
    UnknownScheme,    // detail: the scheme
    UnclosedIpv6,
    JunkAfterIpv6,    // detail: what follows the bracket
    BadIpv6,          // detail: what the brackets hold
    BareIpv6,
    NoHost,
    BadHost,          // detail: the host
    NoPort,
    BadPort,          // detail: the port's text
};

struct ParsedEndpoint {
    std::optional<Endpoint> endpoint;
    std::string error;  // why there is none, in English, to follow the text that was given
    EndpointProblem problem = EndpointProblem::None;
    std::string detail;
};

// True for text that means to be a URL, so that it is read as one rather than as a path.
bool LooksLikeUrl(std::string_view text);

// "rtuovertcp://HOST:PORT" (the port is required: there is no standard one) or
// "tcp://HOST[:PORT]" (502 by default). HOST is a name or an IPv4 address (letters, digits,
// '.', '-', '_'), or an IPv6 address in brackets, "[::1]:5020", with a zone if it needs one,
// "[fe80::1%eth0]". Whatever is taken, its Url() is taken again as the same endpoint.
ParsedEndpoint ParseEndpoint(std::string_view text);

}  // namespace RtuLine
