#include "PortDevice.h"

#include "PortMap.h"

namespace Vk35Ctl {

std::optional<std::string> PortDevice(const std::string& portText, Context& context)
{
    const int port = PortNumber(portText).value_or(0);
    const QString device = PortMap::Device(port);
    if (device.isEmpty()) {
        context.err << "vk35ctl: COM" << port << " names no device (vk35ctl ports lists those that do)\n";
        return std::nullopt;
    }
    return device.toStdString();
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

}  // namespace Vk35Ctl
