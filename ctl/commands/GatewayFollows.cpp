/*
 * Decides whether a write may move a module behind a device server to other line settings, giving
 * the refusal text or an empty string. An absent Line stands for 1.5 stop bits, which Named prints
 * by that name.
 */
#include "ctl/commands/GatewayFollows.h"

#include "ctl/cli/Options.h"
#include "ctl/text/Tr.h"
#include "rtuline/Endpoint.h"

namespace Vk35Ctl {

namespace {

// Two absent lines match; an absent line never matches a present one.
bool SameLine(const std::optional<Line>& a, const std::optional<Line>& b)
{
    if (!a || !b)
        return !a && !b;
    // Only rate, parity and stop bits are compared.
    return a->baud == b->baud && a->parity == b->parity && a->stopBits == b->stopBits;
}

std::string Named(const std::optional<Line>& line)
{
    return line ? DescribeLine(*line) : Tr("vk35ctl", "1.5 stop bits").str();
}

}  // namespace

std::string ServerCannotFollow(const Invocation& run, const std::string& portText, const std::string& device,
                               const std::optional<Line>& wanted, const std::optional<Line>& now)
{
    // A refusal needs all three: a URL device, no --gateway-follows, and a change of line
    // settings.
    if (!RtuLine::LooksLikeUrl(device) || run.Has(GatewayFollows) || SameLine(wanted, now))
        return {};
    // The operand is shown alone when it is the device itself; otherwise the device follows it in
    // brackets.
    const std::string where = portText == device ? device : portText + " (" + device + ")";
    return Tr("vk35ctl", "refused to move the module from %1 to %2: %3 is a device server, whose serial side keeps its "
                         "own settings, so the module would be lost behind it; nothing written. Give "
                         "--gateway-follows when the server will be set to %2 by hand")
        .arg(Named(now))
        .arg(Named(wanted))
        .arg(where);
}

}  // namespace Vk35Ctl
