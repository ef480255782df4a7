/*
 * Resolves port operands to devices and reports settings trouble before a command touches a line.
 * PortDevice maps a COMn through the port map or gives a server URL in one spelling. The ToldOf
 * functions write their reasons to the error stream and return whether they wrote any, which
 * callers turn into an exit status. DevicesOf chooses which map a search uses, and LockPort and
 * OpenRawPort take the shared port lock before any line is opened.
 */
#include "ctl/commands/PortDevice.h"

#include "ctl/cli/Options.h"
#include "ctl/line/EndpointRefusal.h"
#include "ctl/line/TcpRawLine.h"
#include "ctl/text/ErrnoText.h"
#include "ctl/text/Tr.h"
#include "rtuline/Endpoint.h"
#include "serial/AppSettings.h"

#include <algorithm>

namespace Vk35Ctl {

bool NamesModule(const std::string& operand)
{
    // An operand that only looks like a URL still counts here; PortDevice refuses it later with
    // the reason.
    return PortNumber(operand) || RtuLine::LooksLikeUrl(operand);
}

std::optional<std::string> PortDevice(const std::string& portText, Context& context)
{
    if (RtuLine::LooksLikeUrl(portText)) {
        const RtuLine::ParsedEndpoint server = RtuLine::ParseEndpoint(portText);
        if (!server.endpoint) {
            context.err << "vk35ctl: " << EndpointRefusal(server, portText) << "\n";
            return std::nullopt;
        }
        // One spelling for each server, so that its lock is one file.
        return server.endpoint->Url();
    }
    // An operand with no number is looked up as COM0.
    const int port = PortNumber(portText).value_or(0);
    const QString device = context.ports.Device(port);
    if (device.isEmpty()) {
        context.err << "vk35ctl: " << Tr("vk35ctl", "COM%1 names no device (vk35ctl ports lists those that do)").arg(port)
                    << "\n";
        return std::nullopt;
    }
    return device.toStdString();
}

namespace {

// Why a "Ports" line names no usable device, in the run's language.
std::string RefusedLineText(const PortMap::RefusedLine& line)
{
    using Why = PortMap::RefusedLine::Why;
    // Each refusal becomes one sentence; BadUrl hands the whole "key=value" line to
    // EndpointRefusal so the message quotes it as written.
    switch (line.why) {
    case Why::NoDevice:
        return Tr("vk35ctl", "%1=%2 names no usable device: it names no device").arg(line.key).arg(line.value);
    case Why::NoSuchPath:
        return Tr("vk35ctl", "%1=%2 names no usable device: %3").arg(line.key).arg(line.value).arg(ErrnoText(line.error));
    case Why::NotADevice:
        return Tr("vk35ctl", "%1=%2 names no usable device: it is not a device").arg(line.key).arg(line.value);
    case Why::BadUrl: return EndpointRefusal(line.url, (line.key + QLatin1Char('=') + line.value).toStdString());
    case Why::OutsidePorts:
        // An empty group gets its own wording, since there is no group name to print.
        if (line.group.isEmpty())
            return Tr("vk35ctl", "%1=%2 names no usable device: it stands outside the [Ports] group")
                .arg(line.key)
                .arg(line.value);
        return Tr("vk35ctl", "%1=%2 names no usable device: it stands in [%3], not in [Ports]")
            .arg(line.key)
            .arg(line.value)
            .arg(line.group);
    case Why::NamedTwice:
        return Tr("vk35ctl", "%1=%2 names no usable device: %3=%4 in [%5] gives the number another device")
            .arg(line.key)
            .arg(line.value)
            .arg(line.otherKey)
            .arg(line.otherValue)
            .arg(line.otherGroup);
    }
    // Reached only for a Why value that no case names; the text is then empty.
    return {};
}

}  // namespace

bool ToldOfRefusedPorts(const PortMap::PortTable& table, const std::vector<int>& ports, std::ostream& err)
{
    const QMap<int, PortMap::RefusedLine>& refused = table.RefusedLines();
    bool told = false;
    // Only the listed numbers are told of; a refused line for a number outside `ports` stays
    // silent, so a scan reports only what it searches.
    for (const int port : ports) {
        if (!refused.contains(port))
            continue;
        err << "vk35ctl: "
            << Tr("vk35ctl", "the settings file %1: %2; COM%3 stays unused until the line is mended")
                   .arg(AppSettings::FilePath())
                   .arg(RefusedLineText(refused.value(port)))
                   .arg(port)
            << "\n";
        told = true;
    }
    return told;
}

QMap<int, QString> DevicesOf(const PortMap::PortTable& table, const std::vector<int>& ports)
{
    // For example, asking for COM1 and COM2 with both configured uses the configured map, with
    // refused numbers removed. Asking also for an unconfigured COM3, or a table that reports a
    // Problem, falls back to the full Devices() listing.
    const bool allInSettings = std::all_of(ports.begin(), ports.end(), [&table](int port) {
        return table.Configured().contains(port) || table.RefusedLines().contains(port);
    });
    if (!allInSettings || !table.Problem().isEmpty())
        return table.Devices();
    QMap<int, QString> devices = table.Configured();
    // Removing refused numbers keeps such a number from naming any device at all.
    for (const int refused : table.RefusedLines().keys())
        devices.remove(refused);
    return devices;
}

bool ToldOfUnusableServers(const PortMap::PortTable& table, const std::vector<std::string>& operands,
                           const std::vector<int>& ports, std::ostream& err)
{
    bool told = false;
    // First pass: each URL operand that does not parse, or whose host has no address, is told of
    // once.
    for (const std::string& operand : operands) {
        if (!RtuLine::LooksLikeUrl(operand))
            continue;
        const RtuLine::ParsedEndpoint server = RtuLine::ParseEndpoint(operand);
        if (!server.endpoint) {
            err << "vk35ctl: " << EndpointRefusal(server, Tr("vk35ctl", "the operand %1").arg(operand)) << "\n";
            told = true;
        } else if (const std::string why = UnresolvableHost(*server.endpoint); !why.empty()) {
            err << "vk35ctl: " << Tr("vk35ctl", "the operand %1 cannot be reached: %2").arg(operand).arg(why) << "\n";
            told = true;
        }
    }
    // Only the settings map a number to a URL: asking them lists no system port. A URL they
    // cannot read is refused with the other refused lines.
    const QMap<int, QString>& configured = table.Configured();
    // Second pass: ParseEndpoint runs on every configured device, but only strings that look like
    // URLs and parse are checked for their host.
    for (const int port : ports) {
        const std::string device = configured.value(port).toStdString();
        const RtuLine::ParsedEndpoint server = RtuLine::ParseEndpoint(device);
        if (!RtuLine::LooksLikeUrl(device) || !server.endpoint)
            continue;
        if (const std::string why = UnresolvableHost(*server.endpoint); !why.empty()) {
            err << "vk35ctl: "
                << Tr("vk35ctl", "the settings file %1: the line COM%2=%3 cannot be used: %4")
                       .arg(AppSettings::FilePath())
                       .arg(port)
                       .arg(device)
                       .arg(why)
                << "\n";
            told = true;
        }
    }
    return told;
}

bool ToldOfGatewayBroadcast(const PortMap::PortTable& table, const Invocation& run, std::ostream& err)
{
    // Only station 0 can be a gateway broadcast; any other station returns at once.
    if (run.station != 0)
        return false;
    const QMap<int, QString>& configured = table.Configured();
    for (const std::string& operand : run.operands) {
        const auto port = PortNumber(operand);
        // A COMn operand is looked up in the configured map only. A number left to the system's
        // ports gives an empty string and so no endpoint. Any other operand is parsed as given.
        const std::string device = port ? configured.value(*port).toStdString() : operand;
        const RtuLine::ParsedEndpoint server = RtuLine::ParseEndpoint(device);
        if (server.endpoint && server.endpoint->transport == RtuLine::Transport::ModbusTcp) {
            err << "vk35ctl: "
                << Tr("vk35ctl", "--address 0 through the Modbus TCP gateway %1 is a broadcast that no module "
                                 "answers; name the module's station (vk35ctl scan finds it)")
                       .arg(operand)
                << "\n";
            // Stops at the first gateway, so one message is written even when several operands
            // name gateways.
            return true;
        }
    }
    return false;
}

std::unique_ptr<PortLock> LockPort(const std::string& portText, const std::string& device, Context& context)
{
    // The lock lasts as long as the returned pointer; on failure it is destroyed here, before any
    // line is opened.
    auto lock = std::make_unique<PortLock>(device);
    if (const std::string why = lock->Take(); !why.empty()) {
        context.err << "vk35ctl: " << portText << " (" << device << ") " << why << "\n";
        return nullptr;
    }
    return lock;
}

std::unique_ptr<OpenedRawPort> OpenRawPort(const Invocation& run, RawLine::Access access, Context& context)
{
    // Only the first operand names the port, so the invocation must carry at least one operand.
    const std::string& portText = run.operands[0];
    const auto device = PortDevice(portText, context);
    if (!device)
        return nullptr;
    auto port = std::make_unique<OpenedRawPort>();
    port->device = *device;
    // The lock is taken before the line opens. Because `port` owns both, returning nullptr after a
    // failed open releases the lock with it.
    port->lock = LockPort(portText, *device, context);
    if (!port->lock)
        return nullptr;
    // A URL device is reached over TCP; anything else is opened as a POSIX serial device. Declared
    // after the lock, the line is destroyed first, so the port closes before its lock goes.
    if (RtuLine::LooksLikeUrl(*device))
        port->line = std::make_unique<TcpRawLine>();
    else
        port->line = std::make_unique<PosixRawLine>();
    if (const std::string why = port->line->Open(*device, run.line, access); !why.empty()) {
        context.err << "vk35ctl: "
                    << Tr("vk35ctl", "cannot open %1 (%2) at %3: %4")
                           .arg(portText)
                           .arg(*device)
                           .arg(DescribeLine(run.line))
                           .arg(why)
                    << "\n";
        return nullptr;
    }
    return port;
}

}  // namespace Vk35Ctl
