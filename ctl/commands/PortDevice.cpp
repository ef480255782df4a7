#include "ctl/commands/PortDevice.h"

#include "ctl/commands/Options.h"
#include "ctl/text/Tr.h"

#include "serial/AppSettings.h"
#include "serial/PortMap.h"

#include "rtuline/Endpoint.h"

namespace Vk35Ctl {

std::optional<std::string> PortDevice(const std::string& portText, Context& context)
{
    const int port = PortNumber(portText).value_or(0);
    const QString device = PortMap::Device(port);
    if (device.isEmpty()) {
        context.err << "vk35ctl: " << Tr("vk35ctl", "COM%1 names no device (vk35ctl ports lists those that do)").arg(port)
                    << "\n";
        return std::nullopt;
    }
    return device.toStdString();
}

bool ToldOfRefusedPorts(const std::vector<int>& ports, std::ostream& err)
{
    const QMap<int, QString> refused = PortMap::RefusedPorts();
    bool told = false;
    for (const int port : ports) {
        if (!refused.contains(port))
            continue;
        err << "vk35ctl: "
            << Tr("vk35ctl", "the settings file %1: %2; COM%3 stays unused until the line is mended")
                   .arg(AppSettings::FilePath())
                   .arg(refused.value(port))
                   .arg(port)
            << "\n";
        told = true;
    }
    return told;
}

bool ToldOfDeviceServers(const std::vector<int>& ports, std::ostream& err)
{
    // Only the settings map a number to a URL: reading them once lists no system port.
    const QMap<int, QString> configured = PortMap::ConfiguredPorts();
    bool told = false;
    for (const int port : ports) {
        const QString device = configured.value(port);
        if (!RtuLine::LooksLikeUrl(device.toStdString()))
            continue;
        err << "vk35ctl: "
            << Tr("vk35ctl", "COM%1 is mapped to the device server %2, which the window reaches; vk35ctl speaks "
                             "to modules on serial lines only")
                   .arg(port)
                   .arg(device)
            << "\n";
        told = true;
    }
    return told;
}

std::unique_ptr<PortLock> LockPort(const std::string& portText, const std::string& device, Context& context)
{
    auto lock = std::make_unique<PortLock>(device);
    if (const std::string why = lock->Take(); !why.empty()) {
        context.err << "vk35ctl: " << portText << " (" << device << ") " << why << "\n";
        return nullptr;
    }
    return lock;
}

std::unique_ptr<OpenedRawPort> OpenRawPort(const Invocation& run, RawLine::Access access, Context& context)
{
    const std::string& portText = run.operands[0];
    const auto device = PortDevice(portText, context);
    if (!device)
        return nullptr;
    auto port = std::make_unique<OpenedRawPort>();
    port->device = *device;
    port->lock = LockPort(portText, *device, context);
    if (!port->lock)
        return nullptr;
    if (const std::string why = port->line.Open(*device, run.line, access); !why.empty()) {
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
