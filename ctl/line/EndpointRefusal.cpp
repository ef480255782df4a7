/*
 * Turns the problem a parsed endpoint reports into one sentence about `named`, in the run's
 * language. %1 always takes `named`; where the problem has an offending piece of text, %2 takes it
 * from `parsed.detail`. An endpoint with no problem gives the empty string, so a caller tells a
 * refusal by a non-empty result.
 */
#include "ctl/line/EndpointRefusal.h"

#include "ctl/text/Tr.h"

namespace Vk35Ctl {

std::string EndpointRefusal(const RtuLine::ParsedEndpoint& parsed, const std::string& named)
{
    using RtuLine::EndpointProblem;
    switch (parsed.problem) {
    // The empty string stands for no refusal at all.
    case EndpointProblem::None: return {};
    case EndpointProblem::NotAUrl:
        return Tr("line", "%1 is not a URL (rtuovertcp://HOST:PORT or tcp://HOST[:PORT])").arg(named);
    case EndpointProblem::UnknownScheme:
        return Tr("line", "%1 has the unknown scheme \"%2\": a device server is reached by rtuovertcp:// or tcp://")
            .arg(named)
            .arg(parsed.detail);
    case EndpointProblem::UnclosedIpv6:
        return Tr("line", "%1 has an IPv6 address without its closing bracket").arg(named);
    case EndpointProblem::JunkAfterIpv6:
        return Tr("line", "%1 has \"%2\" after the IPv6 address where a port belongs").arg(named).arg(parsed.detail);
    case EndpointProblem::BadIpv6:
        return Tr("line", "%1 has \"%2\" in brackets, which is not an IPv6 address").arg(named).arg(parsed.detail);
    case EndpointProblem::BareIpv6:
        return Tr("line", "%1 has an IPv6 address that is not in brackets: write it as [ADDRESS]:PORT").arg(named);
    case EndpointProblem::NoHost: return Tr("line", "%1 names no host").arg(named);
    case EndpointProblem::BadHost:
        return Tr("line", "%1 has a host \"%2\" that is not a name or an address").arg(named).arg(parsed.detail);
    case EndpointProblem::NoPort:
        // A missing port is refused outright rather than defaulted.
        return Tr("line", "%1 names no port: an RTU-over-TCP server has no standard one, write rtuovertcp://HOST:PORT")
            .arg(named);
    case EndpointProblem::BadPort:
        return Tr("line", "%1 has the port \"%2\": a port is a number from 1 to 65535").arg(named).arg(parsed.detail);
    }
    // Reached only by a value outside the named problems, which then reads like None.
    return {};
}

}  // namespace Vk35Ctl
