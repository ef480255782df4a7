#pragma once

#include "protocol/RegisterMap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The line a module speaks on: its rates as numbers, the line it leaves the factory with, and
// the order in which a search tries its rates.
namespace ModuleLine {

// The module's rates, by the position its rate register stores: its list's texts, read once.
inline constexpr std::array<unsigned, RegisterMap::ModuleBaudRates.size()> Rates = [] {
    std::array<unsigned, RegisterMap::ModuleBaudRates.size()> rates{};
    for (std::size_t i = 0; i < rates.size(); ++i)
        for (const char digit : RegisterMap::ModuleBaudRates[i])
            rates[i] = rates[i] * 10 + static_cast<unsigned>(digit - '0');
    return rates;
}();

// The rate a text names when it is one of the module's, written as its list writes it:
// "9600", never "09600", " 9600" or "9600.0".
std::optional<unsigned> RateOf(std::string_view text);

// Where a new module answers, and where a reset of its communication parameters returns it:
// 9600 baud, 8 N 1, station 1.
struct Factory {
    unsigned baud;
    int stopBits;
    char parity;
    std::uint8_t station;
};
inline constexpr Factory FactoryLine{9600, 1, 'N', 1};

// Every rate of the module's once, the likeliest first: the factory rate, then the rate the
// caller expects if it has one, then the rest from the fastest down, since a silent try at a
// slow rate waits longest. An expected rate the module does not have is left out.
std::vector<unsigned> SearchOrder(std::optional<unsigned> expected = std::nullopt);

}  // namespace ModuleLine
