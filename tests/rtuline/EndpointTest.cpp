#include "rtuline/Endpoint.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace RtuLine {
namespace {

struct UrlCase {
    const char* name;
    const char* text;
    const char* url;    // the one spelling, or nothing when refused
    const char* error;  // a part of the refusal
    EndpointProblem problem = EndpointProblem::None;
    const char* detail = "";  // the part of the text at fault, for a program to word the refusal
};

// CTest lists each case by this, not by a dump of its bytes.
void PrintTo(const UrlCase& c, std::ostream* out)
{
    *out << c.text;
}

class EndpointParsing : public testing::TestWithParam<UrlCase> {};

TEST_P(EndpointParsing, ReadsOrRefusesWithAReason)
{
    const UrlCase& c = GetParam();
    const ParsedEndpoint parsed = ParseEndpoint(c.text);
    if (c.url) {
        ASSERT_TRUE(parsed.endpoint) << parsed.error;
        EXPECT_EQ(parsed.endpoint->Url(), c.url);
    } else {
        EXPECT_FALSE(parsed.endpoint);
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.problem, c.problem);
        EXPECT_EQ(parsed.detail, c.detail);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, EndpointParsing,
    testing::Values(UrlCase{"RtuOverTcp", "rtuovertcp://127.0.0.1:5020", "rtuovertcp://127.0.0.1:5020", nullptr},
                    UrlCase{"GatewayDefaultPort", "tcp://localhost", "tcp://localhost:502", nullptr},
                    UrlCase{"GatewayTrailingSlash", "tcp://10.0.0.7:1502/", "tcp://10.0.0.7:1502", nullptr},
                    UrlCase{"Ipv6", "rtuovertcp://[::1]:5020", "rtuovertcp://[::1]:5020", nullptr},
                    UrlCase{"Ipv6GatewayDefault", "tcp://[fe80::1]", "tcp://[fe80::1]:502", nullptr},
                    UrlCase{"UnknownScheme", "udp://127.0.0.1:502", nullptr, "unknown scheme \"udp\"",
                            EndpointProblem::UnknownScheme, "udp"},
                    UrlCase{"RtuWithoutPort", "rtuovertcp://127.0.0.1", nullptr, "no standard one",
                            EndpointProblem::NoPort},
                    UrlCase{"PortZero", "tcp://127.0.0.1:0", nullptr, "from 1 to 65535", EndpointProblem::BadPort, "0"},
                    UrlCase{"PortTooLarge", "tcp://127.0.0.1:65536", nullptr, "from 1 to 65535",
                            EndpointProblem::BadPort, "65536"},
                    UrlCase{"PortNotANumber", "tcp://127.0.0.1:50x", nullptr, "from 1 to 65535",
                            EndpointProblem::BadPort, "50x"},
                    UrlCase{"EmptyPort", "tcp://127.0.0.1:", nullptr, "from 1 to 65535", EndpointProblem::BadPort},
                    UrlCase{"NoHost", "tcp://:502", nullptr, "no host", EndpointProblem::NoHost},
                    UrlCase{"BareIpv6", "tcp://::1:502", nullptr, "not in brackets", EndpointProblem::BareIpv6},
                    UrlCase{"UnclosedIpv6", "tcp://[::1:502", nullptr, "closing bracket",
                            EndpointProblem::UnclosedIpv6},
                    UrlCase{"JunkAfterIpv6", "tcp://[::1]x", nullptr, "after the IPv6 address",
                            EndpointProblem::JunkAfterIpv6, "x"},
                    UrlCase{"HostWithUser", "tcp://user@host:502", nullptr, "not a name or an address",
                            EndpointProblem::BadHost, "user@host"},
                    UrlCase{"PathAfterPort", "tcp://host:502/x", nullptr, "from 1 to 65535",
                            EndpointProblem::BadPort, "502/x"},
                    UrlCase{"NotAUrl", "/dev/ttyUSB0", nullptr, "is not a URL", EndpointProblem::NotAUrl},
                    // Hostile text: each would otherwise be taken and written back as a URL that
                    // is refused, or read as another server.
                    UrlCase{"BracketInBrackets", "tcp://[[]", nullptr, "not an IPv6 address", EndpointProblem::BadIpv6,
                            "["},
                    UrlCase{"Ipv4InBrackets", "tcp://[127.0.0.1]:502", nullptr, "not an IPv6 address",
                            EndpointProblem::BadIpv6, "127.0.0.1"},
                    UrlCase{"NameInBrackets", "rtuovertcp://[localhost]:5020", nullptr, "not an IPv6 address",
                            EndpointProblem::BadIpv6, "localhost"},
                    UrlCase{"EmptyBrackets", "tcp://[]:502", nullptr, "no host", EndpointProblem::NoHost},
                    UrlCase{"EmptyZone", "tcp://[fe80::1%]", nullptr, "not an IPv6 address", EndpointProblem::BadIpv6,
                            "fe80::1%"},
                    UrlCase{"ZoneWithSlash", "tcp://[fe80::1%a/b]", nullptr, "not an IPv6 address",
                            EndpointProblem::BadIpv6, "fe80::1%a/b"},
                    UrlCase{"SecondClosingBracket", "tcp://[::1]]:502", nullptr, "after the IPv6 address",
                            EndpointProblem::JunkAfterIpv6, "]:502"},
                    UrlCase{"ClosingBracketAlone", "tcp://]:502", nullptr, "not a name or an address",
                            EndpointProblem::BadHost, "]"},
                    UrlCase{"SpaceInHost", "tcp://my host:502", nullptr, "not a name or an address",
                            EndpointProblem::BadHost, "my host"},
                    UrlCase{"ControlCharacterInHost", "tcp://host\x01:502", nullptr, "not a name or an address",
                            EndpointProblem::BadHost, "host\x01"},
                    UrlCase{"PercentInName", "tcp://host%eth0:502", nullptr, "not a name or an address",
                            EndpointProblem::BadHost, "host%eth0"},
                    UrlCase{"SignedPort", "tcp://host:+502", nullptr, "from 1 to 65535", EndpointProblem::BadPort,
                            "+502"},
                    UrlCase{"Ipv6WrittenTheOneWay", "tcp://[FE80:0:0::1]:502", "tcp://[fe80::1]:502", nullptr},
                    UrlCase{"Ipv6WithZone", "rtuovertcp://[fe80::1%eth0]:4001", "rtuovertcp://[fe80::1%eth0]:4001",
                            nullptr},
                    UrlCase{"MappedIpv4", "tcp://[::ffff:127.0.0.1]", "tcp://[::ffff:127.0.0.1]:502", nullptr},
                    UrlCase{"PortWithLeadingZero", "tcp://host:0502", "tcp://host:502", nullptr}),
    [](const testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

// Texts made of the pieces a URL is made of, and of stray bytes, in any order: the corners a
// hand-written table misses. Brackets and colons, where hosts and ports are told apart, come
// most often. The seed is fixed, so a run never fails by chance.
std::string GeneratedText(std::mt19937& random)
{
    static const std::vector<std::string> Pieces{
        "rtuovertcp://", "tcp://", "udp://", "://", "[", "[", "[", "]", "]", "]", ":", ":", ":", "::", "%", "/", "@",
        "?", "#", " ", "0", "1",
        "502", "65535", "65536", "fe80", "FFFF", "::1", "1.2.3.4", "127.0.0.1", "localhost", "eth0", "-", ".", "_",
        "x", std::string(1, '\0'), "\xff", "\xe4\xb8\xad", "[::1]", "[fe80::1%eth0]", "[0:0::FFFF:1.2.3.4]"};
    std::string text;
    // Most texts start as a URL does, so that the parser's later steps are reached.
    if (random() % 4 != 0)
        text = random() % 2 ? "tcp://" : "rtuovertcp://";
    const unsigned pieces = random() % 8;
    for (unsigned i = 0; i < pieces; ++i)
        text += random() % 8 ? Pieces[random() % Pieces.size()] : std::string(1, static_cast<char>(random() % 256));
    return text;
}

TEST(EndpointParsing, WhatIsTakenReadsBackFromItsOwnUrl)
{
    std::mt19937 random(36);
    int taken = 0;
    int takenIpv6 = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string text = GeneratedText(random);
        const ParsedEndpoint parsed = ParseEndpoint(text);
        if (!parsed.endpoint) {
            ASSERT_NE(parsed.problem, EndpointProblem::None) << text;
            ASSERT_FALSE(parsed.error.empty()) << text;
            continue;
        }
        ++taken;
        takenIpv6 += parsed.endpoint->host.find(':') != std::string::npos;
        const std::string url = parsed.endpoint->Url();
        const ParsedEndpoint again = ParseEndpoint(url);
        ASSERT_TRUE(again.endpoint) << "\"" << text << "\" was taken, its URL " << url << " " << again.error;
        ASSERT_EQ(*again.endpoint, *parsed.endpoint) << text << " -> " << url;
        ASSERT_EQ(again.endpoint->Url(), url) << text;
    }
    // The texts reach every kind of host, so the property was put to the test.
    EXPECT_GT(taken, 1000);
    EXPECT_GT(takenIpv6, 100);
}

TEST(EndpointParsing, TellsAUrlFromADevicePath)
{
    EXPECT_TRUE(LooksLikeUrl("rtuovertcp://h:1"));
    EXPECT_TRUE(LooksLikeUrl("ftp://h"));
    EXPECT_FALSE(LooksLikeUrl("/dev/pts/3"));
    EXPECT_FALSE(LooksLikeUrl("COM5"));
}

}  // namespace
}  // namespace RtuLine
