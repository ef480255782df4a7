#include "rtuline/Endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>

namespace RtuLine {

namespace {

constexpr std::string_view Separator = "://";

struct Scheme {
    std::string_view name;
    Transport transport;
};

constexpr Scheme Schemes[] = {
    {"rtuovertcp", Transport::RtuOverTcp},
    {"tcp", Transport::ModbusTcp},
};

ParsedEndpoint Refused(EndpointProblem problem, std::string error, std::string detail = {})
{
    return {std::nullopt, std::move(error), problem, std::move(detail)};
}

// What a host name, an IPv4 address and an interface's name are made of. Anything else (a
// user part, a path, a space, a bracket) would make a URL that reads back as another one.
bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
           || c == '_';
}

bool IsName(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsNameCharacter);
}

// The address in brackets written the one way ("fe80::1", lower case, zeros folded), its zone
// kept; nothing when it is no IPv6 address.
std::optional<std::string> Ipv6Host(std::string_view literal)
{
    const std::size_t percent = literal.find('%');
    const std::string address(literal.substr(0, percent));
    in6_addr parsed{};
    if (inet_pton(AF_INET6, address.c_str(), &parsed) != 1)
        return std::nullopt;
    char canonical[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, &parsed, canonical, sizeof canonical))
        return std::nullopt;
    if (percent == std::string_view::npos)
        return std::string(canonical);
    const std::string_view zone = literal.substr(percent + 1);
    if (!IsName(zone))
        return std::nullopt;
    return std::string(canonical) + "%" + std::string(zone);
}

}  // namespace

std::string Endpoint::Url() const
{
    std::string url = transport == Transport::RtuOverTcp ? "rtuovertcp://" : "tcp://";
    url += host.find(':') == std::string::npos ? host : "[" + host + "]";
    return url + ":" + std::to_string(port);
}

bool LooksLikeUrl(std::string_view text)
{
    return text.find(Separator) != std::string_view::npos;
}

ParsedEndpoint ParseEndpoint(std::string_view text)
{
    const std::size_t separator = text.find(Separator);
    if (separator == std::string_view::npos)
        return Refused(EndpointProblem::NotAUrl, "is not a URL (rtuovertcp://HOST:PORT or tcp://HOST[:PORT])");
    const std::string_view schemeName = text.substr(0, separator);
    const Scheme* scheme = nullptr;
    for (const Scheme& known : Schemes)
        if (known.name == schemeName)
            scheme = &known;
    if (!scheme)
        return Refused(EndpointProblem::UnknownScheme,
                       "has the unknown scheme \"" + std::string(schemeName) +
                           "\": a device server is reached by rtuovertcp:// or tcp://",
                       std::string(schemeName));

    std::string_view rest = text.substr(separator + Separator.size());
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    Endpoint endpoint;
    endpoint.transport = scheme->transport;
    std::string_view portText;
    bool hasPort = false;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return Refused(EndpointProblem::UnclosedIpv6, "has an IPv6 address without its closing bracket");
        const std::string_view literal = rest.substr(1, close - 1);
        if (literal.empty())
            return Refused(EndpointProblem::NoHost, "names no host");
        const auto host = Ipv6Host(literal);
        if (!host)
            return Refused(EndpointProblem::BadIpv6,
                           "has \"" + std::string(literal) + "\" in brackets, which is not an IPv6 address",
                           std::string(literal));
        endpoint.host = *host;
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return Refused(EndpointProblem::JunkAfterIpv6,
                           "has \"" + std::string(after) + "\" after the IPv6 address where a port belongs",
                           std::string(after));
        hasPort = !after.empty();
        portText = hasPort ? after.substr(1) : std::string_view{};
    } else {
        const std::size_t colon = rest.find(':');
        if (colon != std::string_view::npos && rest.find(':', colon + 1) != std::string_view::npos)
            return Refused(EndpointProblem::BareIpv6,
                           "has an IPv6 address that is not in brackets: write it as [ADDRESS]:PORT");
        endpoint.host = std::string(rest.substr(0, colon));
        hasPort = colon != std::string_view::npos;
        portText = hasPort ? rest.substr(colon + 1) : std::string_view{};
        if (endpoint.host.empty())
            return Refused(EndpointProblem::NoHost, "names no host");
        if (!IsName(endpoint.host))
            return Refused(EndpointProblem::BadHost,
                           "has a host \"" + endpoint.host + "\" that is not a name or an address", endpoint.host);
    }

    if (!hasPort) {
        if (endpoint.transport == Transport::RtuOverTcp)
            return Refused(EndpointProblem::NoPort,
                           "names no port: an RTU-over-TCP server has no standard one, write rtuovertcp://HOST:PORT");
        endpoint.port = ModbusTcpPort;
        return {endpoint, {}, EndpointProblem::None, {}};
    }
    unsigned port = 0;
    const auto [end, problem] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || problem != std::errc{} || end != portText.data() + portText.size() || port < 1 ||
        port > 65535)
        return Refused(EndpointProblem::BadPort,
                       "has the port \"" + std::string(portText) + "\": a port is a number from 1 to 65535",
                       std::string(portText));
    endpoint.port = static_cast<std::uint16_t>(port);
    return {endpoint, {}, EndpointProblem::None, {}};
}

}  // namespace RtuLine
