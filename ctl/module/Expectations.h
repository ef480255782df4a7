#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/RegisterMap.h"

namespace Vk35Ctl {

// The reference an engineer applied to a channel, in the channel's physical unit.
struct Expectation {
    double value = 0;
    double tolerance = 0;

    bool Holds(double reading) const;
};

using Expectations = std::array<std::optional<Expectation>, RegisterMap::ChannelCount>;

// "50±0.5" (or "50+-0.5")
std::string ExpectationText(const Expectation& expectation);

// Adds one "CHn=VALUE±TOL" or "all=VALUE±TOL" to `expectations`, a later one winning for
// its channels. The error text, empty when taken.
std::string AddExpectation(std::string_view text, Expectations& expectations);

}  // namespace Vk35Ctl
