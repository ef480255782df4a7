#include "ModuleOpening.h"

#include "PortMap.h"

#include <optional>

namespace Vk35Ctl {

namespace {

std::optional<ModuleAddress> AddressOf(const std::string& portText, const Invocation& run, Context& context)
{
    const int port = PortNumber(portText).value_or(0);
    const QString device = PortMap::Device(port);
    if (device.isEmpty()) {
        context.err << "vk35ctl: COM" << port << " names no device (vk35ctl ports lists those that do)\n";
        return std::nullopt;
    }
    return ModuleAddress{port, device.toStdString(), run.line, run.station};
}

}  // namespace

std::unique_ptr<OpenedModule> OpenModule(const std::string& portText, const Invocation& run, Context& context)
{
    const auto address = AddressOf(portText, run, context);
    if (!address)
        return nullptr;
    auto module = std::make_unique<OpenedModule>(context.newMaster(), *address);
    if (const std::string why = module->lock.Take(); !why.empty()) {
        context.err << "vk35ctl: COM" << address->port << " (" << address->device << ") " << why << "\n";
        return nullptr;
    }
    if (const std::string why = module->link.Open(); !why.empty()) {
        context.err << "vk35ctl: " << why << "\n";
        return nullptr;
    }
    return module;
}

}  // namespace Vk35Ctl
