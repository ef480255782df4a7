#pragma once

#include <optional>
#include <string>

namespace Vk35Ctl {

// A USB serial adapter's latency timer: how long its chip holds back bytes that do not fill a
// packet before it hands them to the computer. FTDI's driver tells it in sysfs.
struct AdapterLatency {
    std::string port;  // the kernel's name for the port: ttyUSB0
    int ms = 0;
};

// The sysfs tree to read: the one VK35_SYSFS_ROOT names, for tests, else /sys.
std::string SysfsRoot();

// The latency timer of the adapter behind `device`, following its symbolic links (a
// /dev/serial/by-id name) to the kernel's name; nothing where no driver tells one. It is read,
// never written: setting it is the owner's choice.
std::optional<AdapterLatency> LatencyTimerOf(const std::string& device, const std::string& sysfsRoot);

}  // namespace Vk35Ctl
