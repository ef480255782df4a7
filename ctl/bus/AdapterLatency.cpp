#include "ctl/bus/AdapterLatency.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Vk35Ctl {

namespace {

namespace fs = std::filesystem;

// More links than this is a loop.
constexpr int MostLinks = 40;
// The timer is one byte of the chip's, in milliseconds.
constexpr int LongestTimer = 255;

std::optional<int> ReadTimer(const fs::path& file)
{
    std::ifstream in(file);
    int ms = -1;
    if (!(in >> ms) || ms < 0 || ms > LongestTimer)
        return std::nullopt;
    return ms;
}

}  // namespace

std::string SysfsRoot()
{
    const char* root = std::getenv("VK35_SYSFS_ROOT");
    return root && *root ? root : "/sys";
}

std::optional<AdapterLatency> LatencyTimerOf(const std::string& device, const std::string& sysfsRoot)
{
    const fs::path devices = fs::path(sysfsRoot) / "bus" / "usb-serial" / "devices";
    fs::path path(device);
    for (int links = 0; links <= MostLinks; ++links) {
        const std::string name = path.filename().string();
        if (name.empty() || name == "." || name == "..")
            return std::nullopt;
        if (const auto ms = ReadTimer(devices / name / "latency_timer"))
            return AdapterLatency{name, *ms};
        std::error_code error;
        if (!fs::is_symlink(path, error))
            return std::nullopt;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

}  // namespace Vk35Ctl
