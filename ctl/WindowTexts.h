#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The texts the window shows for the module's registers, made by the window's own reply
// decoders, so both programs show a value alike.
namespace WindowTexts {

// The eight physical values from the registers of CH1 to CH8: tenths, or "错误".
std::array<std::string, 8> ChannelValues(const std::vector<std::uint16_t>& registers);

struct AdTexts {
    std::string raw;
    std::string value;  // in V or mA by the analog type; "---" when the type is not one of the list
};

// A raw AD value read by request kind 60, 61 or 62, for the channel's analog type code.
AdTexts Ad(int kind, std::uint16_t raw, std::uint8_t analogTypeCode);

// A register of tenths (limits, calibration) as its box shows it.
std::string Tenths(std::uint16_t reg);

// What a Modbus exception code means, in the window's words.
std::string ExceptionMeaning(std::uint8_t code);

}  // namespace WindowTexts
