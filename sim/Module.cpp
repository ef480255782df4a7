#include "sim/Module.h"

#include "protocol/GuardCodes.h"

namespace Vk35Sim {

namespace {

constexpr std::uint8_t BroadcastAddress = 0;
constexpr std::uint8_t ReadHoldingRegisters = 0x03;
constexpr std::uint8_t ReadInputRegisters = 0x04;
constexpr std::uint8_t WriteSingleRegister = 0x06;
constexpr std::size_t RequestSize = 8;
constexpr std::uint16_t MostRegistersInOneReply = 125;
constexpr SimTime ResetWindow = std::chrono::seconds(2);
// The calibration register holds tenths in one signed byte's span: -12.8 to 12.7.
constexpr std::int16_t LowestCalibration = -128;
constexpr std::int16_t HighestCalibration = 127;

std::uint16_t WordAt(const Module1::Bytes& frame, std::size_t position)
{
    return static_cast<std::uint16_t>(frame[position] << 8 | frame[position + 1]);
}

void AppendWord(Module1::Bytes& bytes, std::uint16_t word)
{
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

// The channel index of reg when it is one of the eight registers from base.
std::optional<int> ChannelOf(std::uint32_t reg, std::uint16_t base)
{
    if (reg < base || reg >= base + static_cast<std::uint32_t>(Registers::ChannelCount))
        return std::nullopt;
    return static_cast<int>(reg - base);
}

// The registers a module may keep apart from one another in its memory; the measured values,
// the AD values and the temperature it reads in blocks whatever it does with these.
bool IsConfigurationRegister(std::uint32_t reg)
{
    const auto inChannels = [reg](std::uint16_t base) { return ChannelOf(reg, base).has_value(); };
    return (reg >= Registers::StationAddress && reg <= Registers::Parity && reg != Registers::Temperature)
           || reg == Registers::SensorType || inChannels(Registers::UpperLimit) || inChannels(Registers::LowerLimit)
           || inChannels(Registers::AnalogType) || inChannels(Registers::Calibration)
           || inChannels(Registers::InputEnable);
}

bool TakesInConfiguration(std::uint16_t first, std::uint16_t count)
{
    for (std::uint32_t reg = first; reg < std::uint32_t{first} + count; ++reg)
        if (IsConfigurationRegister(reg))
            return true;
    return false;
}

}  // namespace

Module::Module(const ModuleSetup& setup, SimTime powerUp)
    : m_setup(setup), m_active(setup.line), m_stored(setup.line), m_presets(setup.presets), m_powerUp(powerUp)
{
}

std::optional<Module1::Bytes> Module::Serve(const Module1::Bytes& frame, SimTime now)
{
    constexpr std::size_t addressFunctionAndCrc = 4;
    if (frame.size() < addressFunctionAndCrc || !Module1::CheckFrameCrc(frame, static_cast<int>(frame.size())))
        return std::nullopt;
    // Station 0 is answered too: it is the tool's default and its search probe. The reply
    // names the station the request named, as a write's echo has to.
    const std::uint8_t address = frame[0];
    if (address != BroadcastAddress && address != m_active.address)
        return std::nullopt;

    const std::uint8_t function = frame[1];
    const auto exceptionReply = [&](Exception code) {
        return Module1::AppendCrc({address, static_cast<std::uint8_t>(function | 0x80), static_cast<std::uint8_t>(code)});
    };
    if (function != ReadHoldingRegisters && function != ReadInputRegisters && function != WriteSingleRegister)
        return exceptionReply(Exception::IllegalFunction);
    if (frame.size() != RequestSize)
        return exceptionReply(Exception::IllegalDataValue);

    const std::uint16_t reg = WordAt(frame, 2);
    const std::uint16_t value = WordAt(frame, 4);
    if (function == WriteSingleRegister) {
        if (const auto refusal = Write(reg, value, now))
            return exceptionReply(*refusal);
        m_presets.erase(reg);
        return frame;
    }
    if (value > 1 && m_setup.blocks != BlockRefusal::None && TakesInConfiguration(reg, value)) {
        if (m_setup.blocks == BlockRefusal::Silence)
            return std::nullopt;
        return exceptionReply(m_setup.blocks == BlockRefusal::IllegalDataAddress ? Exception::IllegalDataAddress
                                                                                : Exception::IllegalDataValue);
    }
    auto data = Read(function, reg, value, now);
    if (const auto* refusal = std::get_if<Exception>(&data))
        return exceptionReply(*refusal);
    Module1::Bytes reply{address, function, static_cast<std::uint8_t>(value * 2)};
    const auto& words = std::get<Module1::Bytes>(data);
    reply.insert(reply.end(), words.begin(), words.end());
    return Module1::AppendCrc(std::move(reply));
}

std::variant<Module1::Bytes, Module::Exception> Module::Read(std::uint8_t function, std::uint16_t first,
                                                             std::uint16_t count, SimTime now) const
{
    if (count == 0 || count > MostRegistersInOneReply)
        return Exception::IllegalDataValue;
    Module1::Bytes words;
    for (std::uint32_t reg = first; reg < std::uint32_t{first} + count; ++reg) {
        if (reg > 0xFFFF)
            return Exception::IllegalDataAddress;
        const auto address = static_cast<std::uint16_t>(reg);
        const auto word = function == ReadInputRegisters ? InputRegister(address, now) : HoldingRegister(address, now);
        if (!word)
            return Exception::IllegalDataAddress;
        const auto preset = m_presets.find(address);
        AppendWord(words, function == ReadHoldingRegisters && preset != m_presets.end() ? preset->second : *word);
    }
    return words;
}

std::optional<std::uint16_t> Module::HoldingRegister(std::uint16_t reg, SimTime now) const
{
    switch (reg) {
    case Registers::StationAddress: return m_stored.address;
    case Registers::BaudPosition: return m_stored.baudPosition;
    case Registers::Temperature: return static_cast<std::uint16_t>(m_setup.temperatureTenths);
    case Registers::RandomId: return m_setup.randomId;
    case Registers::StopBits: return static_cast<std::uint16_t>(m_stored.stopBits);
    case Registers::Parity: return static_cast<std::uint16_t>(m_stored.parity);
    case Registers::SensorType: return m_sensorType;
    default: break;
    }
    if (const auto ch = ChannelOf(reg, Registers::RawAd))
        return RawZeroAtMidScale(InputOf(*ch, now), m_channels[*ch].analogType);
    if (const auto ch = ChannelOf(reg, Registers::ScaledAd))
        return RawScaled(InputOf(*ch, now), m_channels[*ch].analogType);
    if (const auto ch = ChannelOf(reg, Registers::PhysicalValue)) {
        const ChannelConfig& config = m_channels[*ch];
        return static_cast<std::uint16_t>(PhysicalValue(InputOf(*ch, now), config.lowerLimit, config.upperLimit));
    }
    if (const auto ch = ChannelOf(reg, Registers::UpperLimit))
        return static_cast<std::uint16_t>(m_channels[*ch].upperLimit);
    if (const auto ch = ChannelOf(reg, Registers::LowerLimit))
        return static_cast<std::uint16_t>(m_channels[*ch].lowerLimit);
    if (const auto ch = ChannelOf(reg, Registers::AnalogType))
        return m_channels[*ch].analogType.code;
    if (const auto ch = ChannelOf(reg, Registers::Calibration))
        return static_cast<std::uint16_t>(m_channels[*ch].calibration);
    if (const auto ch = ChannelOf(reg, Registers::InputEnable))
        return m_channels[*ch].enable;
    return std::nullopt;
}

std::optional<std::uint16_t> Module::InputRegister(std::uint16_t reg, SimTime now) const
{
    if (const auto ch = ChannelOf(reg, Registers::RawAd))
        return RawFullScale(InputOf(*ch, now));
    return std::nullopt;
}

std::optional<Module::Exception> Module::Write(std::uint16_t reg, std::uint16_t value, SimTime now)
{
    switch (reg) {
    case Registers::StationAddress:
        if (value == BroadcastAddress || value > 0xFF)
            return Exception::IllegalDataValue;
        m_stored.address = static_cast<std::uint8_t>(value);
        return std::nullopt;
    case Registers::BaudPosition:
        if (value >= BaudRates.size())
            return Exception::IllegalDataValue;
        m_stored.baudPosition = static_cast<std::uint8_t>(value);
        return std::nullopt;
    case Registers::StopBits:
        if (value > static_cast<std::uint16_t>(StopBits::Two))
            return Exception::IllegalDataValue;
        m_stored.stopBits = static_cast<StopBits>(value);
        return std::nullopt;
    case Registers::Parity:
        if (value > static_cast<std::uint16_t>(Parity::Even))
            return Exception::IllegalDataValue;
        m_stored.parity = static_cast<Parity>(value);
        return std::nullopt;
    case Registers::SensorType:
        if (!IsSensorTypeCode(value))
            return Exception::IllegalDataValue;
        m_sensorType = static_cast<std::uint8_t>(value);
        return std::nullopt;
    case Registers::Restart:
        if (value != GuardCodes::RestartCode)
            return Exception::IllegalDataValue;
        if (m_setup.ignoresRestart)
            return std::nullopt;
        m_active = m_stored;
        m_powerUp = now;
        return std::nullopt;
    case Registers::CommReset:
        if (value != GuardCodes::ResetCode)
            return Exception::IllegalDataValue;
        // Too late after power-up the code is right but the module will not act. It refuses
        // rather than echoes, since the tool takes an echo of the code as a reset done, and
        // it says device failure rather than bad value, so the monitor tells "too late" from
        // "wrong code".
        if (now - m_powerUp > ResetWindow)
            return Exception::DeviceFailure;
        m_active = FactoryLine;
        m_stored = FactoryLine;
        return std::nullopt;
    default:
        return WriteChannelRegister(reg, value);
    }
}

std::optional<Module::Exception> Module::WriteChannelRegister(std::uint16_t reg, std::uint16_t value)
{
    if (const auto ch = ChannelOf(reg, Registers::UpperLimit)) {
        m_channels[*ch].upperLimit = static_cast<std::int16_t>(value);
        return std::nullopt;
    }
    if (const auto ch = ChannelOf(reg, Registers::LowerLimit)) {
        m_channels[*ch].lowerLimit = static_cast<std::int16_t>(value);
        return std::nullopt;
    }
    if (const auto ch = ChannelOf(reg, Registers::Calibration)) {
        const auto tenths = static_cast<std::int16_t>(value);
        if (tenths < LowestCalibration || tenths > HighestCalibration)
            return Exception::IllegalDataValue;
        m_channels[*ch].calibration = tenths;
        return std::nullopt;
    }
    if (const auto ch = ChannelOf(reg, Registers::AnalogType)) {
        const AnalogType* type = FindAnalogType(value);
        if (!type)
            return Exception::IllegalDataValue;
        m_channels[*ch].analogType = *type;
        return std::nullopt;
    }
    if (const auto ch = ChannelOf(reg, Registers::InputEnable)) {
        if (value > 1)
            return Exception::IllegalDataValue;
        m_channels[*ch].enable = static_cast<std::uint8_t>(value);
        return std::nullopt;
    }
    return Exception::IllegalDataAddress;
}

ChannelInput Module::InputOf(int channel, SimTime now) const
{
    return m_setup.fixedInputs[channel].value_or(DriftingInput(channel, now));
}

}  // namespace Vk35Sim
