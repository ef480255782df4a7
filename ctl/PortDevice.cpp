#include "PortDevice.h"

#include "PortMap.h"

namespace Vk35Ctl {

std::optional<std::string> PortDevice(const std::string& portText, Context& context)
{
    const int port = PortNumber(portText).value_or(0);
    const QString device = PortMap::Devices().value(port);
    if (device.isEmpty()) {
        context.err << "vk35ctl: COM" << port << " names no device (vk35ctl ports lists those that do)\n";
        return std::nullopt;
    }
    return device.toStdString();
}

}  // namespace Vk35Ctl
