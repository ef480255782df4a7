#pragma once

#include "sim/LineFaults.h"
#include "sim/Module.h"
#include "sim/TcpServer.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vk35Sim {

struct Options {
    ModuleSetup module;
    FaultOptions faults;
    bool bus = false;
    std::chrono::milliseconds busPause{0};  // the polling master's rest after each exchange
    std::optional<std::uint16_t> tcpPort;  // served as a device server on loopback, not a pty
    TcpOptions tcp;
    std::string linkPath;
    bool pacing = true;
    bool quiet = false;
    bool help = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // why there are none
};

// The command line without the program's name.
ParsedOptions ParseOptions(const std::vector<std::string_view>& args);

// The one-line usage, for a command line that went wrong.
std::string Synopsis();

std::string HelpText();

}  // namespace Vk35Sim
