#include "sim/ChannelInput.h"

#include "sim/Registers.h"

#include <cmath>
#include <numbers>

namespace Vk35Sim {

namespace {

std::uint16_t Counts(double fraction, double fullScale)
{
    return static_cast<std::uint16_t>(std::lround(fraction * fullScale));
}

}  // namespace

ChannelInput DriftingInput(int channel, SimTime now)
{
    const double level = 0.2 + 0.08 * channel;
    constexpr double swing = 0.05;
    const double periodSeconds = 40.0 + 5.0 * channel;
    const double seconds = std::chrono::duration<double>(now).count();
    return ChannelInput::Signal(level + swing * std::sin(2.0 * std::numbers::pi * seconds / periodSeconds));
}

std::int16_t PhysicalValue(const ChannelInput& input, std::int16_t lower, std::int16_t upper)
{
    if (input.condition != ChannelInput::Condition::Signal)
        return Registers::MeasurementError;
    return static_cast<std::int16_t>(std::lround(lower + input.fraction * (upper - lower)));
}

std::uint16_t RawZeroAtMidScale(const ChannelInput& input, const AnalogType& type)
{
    if (type.liveZero)
        return RawFullScale(input);
    return static_cast<std::uint16_t>(32767 + Counts(input.fraction, 32768.0));
}

std::uint16_t RawFullScale(const ChannelInput& input)
{
    return Counts(input.fraction, 65535.0);
}

std::uint16_t RawScaled(const ChannelInput& input, const AnalogType& type)
{
    if (type.liveZero && input.condition == ChannelInput::Condition::OpenCircuit)
        return Registers::OpenCircuitCode;
    if (type.liveZero && input.condition == ChannelInput::Condition::OverRange)
        return Registers::OverRangeCode;
    return Counts(input.fraction, type.scaledFullScale);
}

}  // namespace Vk35Sim
