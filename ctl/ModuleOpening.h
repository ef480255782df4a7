#pragma once

#include "Commands.h"
#include "ModuleLink.h"

#include <memory>
#include <string>

namespace Vk35Ctl {

// A module's line, opened for one command: the master and the link that speaks through it.
struct OpenedModule {
    OpenedModule(std::unique_ptr<ModbusMaster> opened, const ModuleAddress& address)
        : master(std::move(opened)), link(*master, address)
    {
    }

    std::unique_ptr<ModbusMaster> master;
    ModuleLink link;
};

// The module a command line names as COMn, at the line and station it gives, its line open.
// The device comes from the same port map as the window's, so COM5 is the same device in
// both. Nothing, with the reason on the error stream, when the number names no device or
// the line will not open.
std::unique_ptr<OpenedModule> OpenModule(const std::string& portText, const Invocation& run, Context& context);

}  // namespace Vk35Ctl
