#pragma once

#include "ctl/line/ModbusMaster.h"
#include "serial/PortMap.h"

#include <functional>
#include <memory>
#include <ostream>

namespace Vk35Ctl {

// What every command is given: a way to make masters (a search needs one for each port),
// where to write, how often a failed exchange with a module is tried again, and the
// settings' port map as read once for the command.
struct Context {
    std::function<std::unique_ptr<ModbusMaster>()> newMaster;
    std::ostream& out;
    std::ostream& err;
    int retries = DefaultRetries;
    PortMap::PortTable ports;
};

}  // namespace Vk35Ctl
