#include "ModuleOpening.h"

#include "PortMap.h"

namespace Vk35Ctl {

std::optional<ModuleAddress> AddressOf(const std::string& portText, const Invocation& run, Context& context)
{
    const int port = PortNumber(portText).value_or(0);
    const QString device = PortMap::Devices().value(port);
    if (device.isEmpty()) {
        context.err << "vk35ctl: COM" << port << " names no device (vk35ctl ports lists those that do)\n";
        return std::nullopt;
    }
    return ModuleAddress{port, device.toStdString(), run.line, run.station};
}

}  // namespace Vk35Ctl
