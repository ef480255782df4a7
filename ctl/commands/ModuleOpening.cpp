/*
 * Turns a COMn or URL operand into a module whose line is open. AddressOf resolves the device
 * through PortDevice and builds the address from the run's line settings and station. OpenModule
 * then takes the port's lock before opening the link, so a port another program holds is never
 * opened. With -v the module keeps the error stream for retry messages and for the echo count its
 * destructor reports.
 */
#include "ctl/commands/ModuleOpening.h"

#include "ctl/cli/Options.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/text/Tr.h"

#include <optional>

namespace Vk35Ctl {

namespace {

std::optional<ModuleAddress> AddressOf(const std::string& portText, const Invocation& run, Context& context)
{
    const auto device = PortDevice(portText, context);
    if (!device)
        return std::nullopt;
    // When the operand yields no port number, the address carries port 0, and the device string
    // alone names the line.
    return ModuleAddress{PortNumber(portText).value_or(0), *device, run.line, run.station};
}

}  // namespace

std::unique_ptr<OpenedModule> OpenModule(const std::string& portText, const Invocation& run, Context& context)
{
    const auto address = AddressOf(portText, run, context);
    if (!address)
        return nullptr;
    auto module = std::make_unique<OpenedModule>(context.newMaster(), *address, context.retries);
    if (const std::string why = module->lock.Take(); !why.empty()) {
        context.err << "vk35ctl: COM" << address->port << " (" << address->device << ") " << why << "\n";
        return nullptr;
    }
    if (const std::string why = module->link.Open(); !why.empty()) {
        context.err << "vk35ctl: " << why << "\n";
        return nullptr;
    }
    if (run.Has(Verbose)) {
        module->verbose = &context.err;
        // The callback holds a reference to the context's error stream, so the context must
        // outlive the link.
        module->link.OnRetry([&err = context.err](const std::string& text) { err << "vk35ctl: " << text << "\n"; });
    }
    return module;
}

OpenedModule::~OpenedModule()
{
    if (verbose && master->EchoesTakenOff() > 0)
        *verbose << "vk35ctl: "
                 << Tr("line", "the adapter handed back %1 of the requests, each taken off before its reply")
                        .arg(master->EchoesTakenOff())
                 << "\n";
}

}  // namespace Vk35Ctl
