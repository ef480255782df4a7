#include "ctl/bus/AdapterLatency.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

using namespace Vk35Ctl;
namespace fs = std::filesystem;

// A machine in a folder: /dev with an FTDI adapter as ttyUSB3, its by-id and by-path names and
// a pseudo-terminal, and the sysfs tree where the driver tells the adapter's latency timer.
class AdapterTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("vk35-latency-" + std::to_string(::getpid()) + "-"
                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "dev/serial/by-id");
        fs::create_directories(root / "dev/serial/by-path");
        fs::create_directories(root / "dev/pts");
        fs::create_directories(root / "sys/bus/usb-serial/devices/ttyUSB3");
        std::ofstream(root / "dev/ttyUSB3").put('\n');
        std::ofstream(root / "dev/pts/4").put('\n');
        std::ofstream(root / "sys/bus/usb-serial/devices/ttyUSB3/latency_timer") << "16\n";
        fs::create_symlink("../../ttyUSB3", root / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        fs::create_symlink(root / "dev/ttyUSB3", root / "dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
        fs::create_symlink("loop-b", root / "dev/loop-a");
        fs::create_symlink("loop-a", root / "dev/loop-b");
    }
    void TearDown() override { fs::remove_all(root); }

    std::optional<AdapterLatency> Of(const std::string& device) const
    {
        return LatencyTimerOf((root / device).string(), (root / "sys").string());
    }

    fs::path root;
};

TEST_F(AdapterTree, TheTimerOfTheAdapterBehindEachOfItsNames)
{
    for (const char* name : {"dev/ttyUSB3", "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                             "dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"}) {
        const auto latency = Of(name);
        ASSERT_TRUE(latency) << name;
        EXPECT_EQ(latency->port, "ttyUSB3") << name;
        EXPECT_EQ(latency->ms, 16) << name;
    }
}

TEST_F(AdapterTree, NothingWhereNoDriverTellsOne)
{
    std::ofstream(root / "sys/bus/usb-serial/devices/ttyUSB3/latency_timer", std::ios::trunc) << "sixteen\n";
    for (const char* name : {"dev/pts/4", "dev/ttyUSB9", "dev/loop-a", "dev/ttyUSB3"})
        EXPECT_FALSE(Of(name)) << name;
}

TEST(SysfsRoot, IsTheOneATestNamesElseTheSystems)
{
    ASSERT_EQ(::unsetenv("VK35_SYSFS_ROOT"), 0);
    EXPECT_EQ(SysfsRoot(), "/sys");
    ASSERT_EQ(::setenv("VK35_SYSFS_ROOT", "/tmp/fake-sys", 1), 0);
    EXPECT_EQ(SysfsRoot(), "/tmp/fake-sys");
    ::unsetenv("VK35_SYSFS_ROOT");
}

}  // namespace
