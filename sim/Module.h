#pragma once

#include "codec/Module1.h"
#include "sim/ChannelInput.h"
#include "sim/LineSettings.h"
#include "sim/Registers.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>

namespace Vk35Sim {

// How a module that will not read its configuration in blocks answers such a read.
enum class BlockRefusal { None, IllegalDataAddress, IllegalDataValue, Silence };

// How the module is found at power-up.
struct ModuleSetup {
    LineSettings line;
    std::uint16_t randomId = 0;
    std::int16_t temperatureTenths = 250;
    // A channel without a fixed input drifts (DriftingInput).
    std::array<std::optional<ChannelInput>, Registers::ChannelCount> fixedInputs{};
    // A read of more than one register that takes in a configuration register.
    BlockRefusal blocks = BlockRefusal::None;
    // A module whose firmware echoes the restart code and goes on as before, so a tool's
    // recovery from a module that stays at its old settings can be tried.
    bool ignoresRestart = false;
    // Holding registers that read as these values, whatever their meaning, until they are
    // written: a module whose store was garbled holds codes it would never take.
    std::map<std::uint16_t, std::uint16_t> presets;
};

// One channel's configuration registers, each as last written.
struct ChannelConfig {
    AnalogType analogType = FourToTwentyMilliamps;
    std::int16_t upperLimit = 1000;
    std::int16_t lowerLimit = 0;
    std::int16_t calibration = 0;
    std::uint8_t enable = 1;
};

// The simulated VK35: one Modbus RTU request frame in, at most one reply frame out. It does
// no I/O and reads no clock; the caller passes the time, so the power-up window can be tested.
class Module {
public:
    Module(const ModuleSetup& setup, SimTime powerUp);

    // The reply to a received frame at time now, or nothing when the module stays silent
    // (a wrong CRC, another station). A restart or a reset acts after its echo has been
    // formed: the caller sends the echo with the settings ActiveLine gave before this call.
    std::optional<Module1::Bytes> Serve(const Module1::Bytes& frame, SimTime now);

    // The settings the module works with now; written ones wait for the next restart.
    const LineSettings& ActiveLine() const { return m_active; }

private:
    enum class Exception : std::uint8_t {
        IllegalFunction = 0x01,
        IllegalDataAddress = 0x02,
        IllegalDataValue = 0x03,
        DeviceFailure = 0x04,
    };

    // The registers' values, or the exception that refuses the whole read.
    std::variant<Module1::Bytes, Exception> Read(std::uint8_t function, std::uint16_t first, std::uint16_t count,
                                                 SimTime now) const;
    std::optional<std::uint16_t> HoldingRegister(std::uint16_t reg, SimTime now) const;
    std::optional<std::uint16_t> InputRegister(std::uint16_t reg, SimTime now) const;
    std::optional<Exception> Write(std::uint16_t reg, std::uint16_t value, SimTime now);
    std::optional<Exception> WriteChannelRegister(std::uint16_t reg, std::uint16_t value);
    ChannelInput InputOf(int channel, SimTime now) const;

    ModuleSetup m_setup;
    LineSettings m_active;
    LineSettings m_stored;
    std::array<ChannelConfig, Registers::ChannelCount> m_channels{};
    std::uint8_t m_sensorType = 0x00;
    std::map<std::uint16_t, std::uint16_t> m_presets;
    SimTime m_powerUp;
};

}  // namespace Vk35Sim
