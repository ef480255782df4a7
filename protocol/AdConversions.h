#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The three reply formats of a channel's raw AD value, converted into the volts or
// milliamperes of the channel's analog input type.
namespace AdConversions {

enum class Format { Protocol1, Protocol2, Nevra };

// What the large value label shows for raw read in this format, with the analog type list
// at analogPosition (0 "0~5V" .. 5 "4~20mA"); nothing for a position the list has not.
std::optional<std::string> ValueText(Format format, std::uint16_t raw, int analogPosition);

}  // namespace AdConversions
