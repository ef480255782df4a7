#pragma once

#include "ctl/line/ModbusMaster.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

struct FoundModule {
    int port;
    std::string device;
    unsigned baud;
    std::uint8_t station;
    std::uint16_t id;
};

struct SearchPlan {
    std::vector<int> ports;
    std::vector<unsigned> rates;
    std::vector<int> stations;  // empty: ask station 0, which any one module answers
    Line line;                  // stop bits and parity; the rate comes from `rates`
};

struct SearchResult {
    std::vector<FoundModule> modules;  // by port, then station
    std::vector<std::string> notes;    // what did not count, for the user
};

// Searches every port of the plan at once, one thread and one master each; a port stops at
// the first rate where a module answers. `deviceOf` names the device of a COM number,
// empty for none; it is asked before the threads start.
SearchResult SearchPorts(const SearchPlan& plan, const std::function<std::string(int)>& deviceOf,
                         const std::function<std::unique_ptr<ModbusMaster>()>& newMaster);

}  // namespace Vk35Ctl
