#include "rtuline/Endpoint.h"

#include <gtest/gtest.h>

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
                    UrlCase{"NotAUrl", "/dev/ttyUSB0", nullptr, "is not a URL", EndpointProblem::NotAUrl}),
    [](const testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

TEST(EndpointParsing, TellsAUrlFromADevicePath)
{
    EXPECT_TRUE(LooksLikeUrl("rtuovertcp://h:1"));
    EXPECT_TRUE(LooksLikeUrl("ftp://h"));
    EXPECT_FALSE(LooksLikeUrl("/dev/pts/3"));
    EXPECT_FALSE(LooksLikeUrl("COM5"));
}

}  // namespace
}  // namespace RtuLine
