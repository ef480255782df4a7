#pragma once

#include <string>

namespace Vk35Sim {

// A symbolic link to the served device at a path the user chose, gone with its owner, so a
// fixed path (a port map entry, a script) can name a device whose number changes each run.
class DeviceLink {
public:
    // Replaces a link left at linkPath by an earlier run; refuses any other file there.
    // Throws std::system_error.
    DeviceLink(std::string linkPath, std::string target);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

private:
    std::string m_linkPath;
    std::string m_target;
};

}  // namespace Vk35Sim
