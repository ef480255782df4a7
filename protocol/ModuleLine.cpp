#include "protocol/ModuleLine.h"

#include <algorithm>

namespace ModuleLine {

std::optional<unsigned> RateOf(std::string_view text)
{
    const auto& texts = RegisterMap::ModuleBaudRates;
    const auto found = std::find(texts.begin(), texts.end(), text);
    if (found == texts.end())
        return std::nullopt;
    return Rates[static_cast<std::size_t>(found - texts.begin())];
}

std::vector<unsigned> SearchOrder(std::optional<unsigned> expected)
{
    std::vector<unsigned> order;
    const auto add = [&order](unsigned rate) {
        if (std::find(Rates.begin(), Rates.end(), rate) != Rates.end()
            && std::find(order.begin(), order.end(), rate) == order.end())
            order.push_back(rate);
    };
    add(FactoryLine.baud);
    if (expected)
        add(*expected);
    std::vector<unsigned> fastestFirst(Rates.begin(), Rates.end());
    std::sort(fastestFirst.rbegin(), fastestFirst.rend());
    for (const unsigned rate : fastestFirst)
        add(rate);
    return order;
}

}  // namespace ModuleLine
