#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"
#include "ctl/line/ModuleLink.h"
#include "ctl/line/PortLock.h"

#include <memory>
#include <ostream>
#include <string>

namespace Vk35Ctl {

// A module's line, opened for one command: the port's lock, the master and the link that
// speaks through it. The lock goes last, after the port is closed.
struct OpenedModule {
    OpenedModule(std::unique_ptr<ModbusMaster> opened, const ModuleAddress& address, int retries)
        : lock(address.device), master(std::move(opened)), link(*master, address, {retries})
    {
    }
    // With -v, the adapter's echoes the command met are counted once it is done with the line.
    ~OpenedModule();
    OpenedModule(const OpenedModule&) = delete;
    OpenedModule& operator=(const OpenedModule&) = delete;

    std::ostream* verbose = nullptr;
    PortLock lock;
    std::unique_ptr<ModbusMaster> master;
    ModuleLink link;
};

// The module a command line names as COMn, at the line and station it gives, its line open.
// The device comes from the same port map as the window's, so COM5 is the same device in
// both. Nothing, with the reason on the error stream, when the number names no device,
// another program holds the port, or the line will not open.
std::unique_ptr<OpenedModule> OpenModule(const std::string& portText, const Invocation& run, Context& context);

}  // namespace Vk35Ctl
