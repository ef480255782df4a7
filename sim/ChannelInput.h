#pragma once

#include "sim/InputTypes.h"
#include "sim/SimTime.h"

#include <cstdint>

namespace Vk35Sim {

// What is wired to one channel: a signal somewhere in the analog type's span, or a fault.
struct ChannelInput {
    enum class Condition { Signal, OpenCircuit, OverRange };

    Condition condition = Condition::Signal;
    // Where the AD converter sits in the span, 0..1. A fault still drives the converter: an
    // open input reads as the bottom of the span, an over-range input pins it at the top.
    double fraction = 0.0;

    static ChannelInput Signal(double fraction) { return {Condition::Signal, fraction}; }
    static ChannelInput OpenCircuit() { return {Condition::OpenCircuit, 0.0}; }
    static ChannelInput OverRange() { return {Condition::OverRange, 1.0}; }
};

// The input a channel sees when none is fixed: each channel wanders slowly around a level of
// its own, well inside the span, so repeated reads show a live module.
ChannelInput DriftingInput(int channel, SimTime now);

// The physical value in tenths: the fraction of the way from the lower to the upper limit,
// or the measurement error code for a fault.
std::int16_t PhysicalValue(const ChannelInput& input, std::int16_t lower, std::int16_t upper);

// The function 03 raw format: 0~5V, 0~10V and 0~20mA count from 32767 at zero signal;
// the live-zero types count from 0 over the span.
std::uint16_t RawZeroAtMidScale(const ChannelInput& input, const AnalogType& type);

// The function 04 raw format: 0..65535 over the span, whatever the type.
std::uint16_t RawFullScale(const ChannelInput& input);

// The scaled format: the span in the type's own steps, with status codes for the faults of
// the live-zero types.
std::uint16_t RawScaled(const ChannelInput& input, const AnalogType& type);

}  // namespace Vk35Sim
