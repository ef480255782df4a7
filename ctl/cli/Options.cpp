/*
 * Reads option values, each reader parsing text into a typed value and returning a translated
 * refusal, or an empty string when the value is taken. A refused value is left as it was. Numbers
 * go through std::from_chars, so they read the same in every locale, and lists of stations, ports
 * and rates go through NumberList and RateList.
 */
#include "ctl/cli/Options.h"

#include "ctl/text/Tr.h"
#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Vk35Ctl {

namespace {

constexpr int LongestTimeoutMargin = 10000;
// Seconds in a day: the longest --interval.
constexpr double LongestInterval = 86400;

// The whole text as a number, with std::from_chars: the same in every locale, so "0.5" is a
// half and "0,5" is nothing.
template <typename Number>
std::optional<Number> Parsed(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also refuses a leading '+' or space, and trailing text leaves end short, so "12a"
    // is refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// A whole number from `low` to `high` into `value`, else `refusal`.
template <typename Number>
std::string WholeIn(std::string_view text, Number low, Number high, Number& value, std::string refusal)
{
    const auto number = Parsed<Number>(text);
    // The value is written only when the number is in range.
    if (!number || *number < low || *number > high)
        return refusal;
    value = *number;
    return {};
}

std::string ListIn(std::string_view text, int low, int high, std::vector<int>& value, std::string refusal)
{
    auto numbers = NumberList(text, low, high);
    if (!numbers)
        return refusal;
    value = std::move(*numbers);
    return {};
}

}  // namespace

std::optional<int> PortNumber(std::string_view text)
{
    // "COM" in any case followed by digits: "com7" and "COM007" both give 7, while "COM" alone or
    // "COM0" give nothing.
    if (text.size() < 4 || Lower(text.substr(0, 3)) != "com")
        return std::nullopt;
    const auto number = Parsed<int>(text.substr(3));
    if (!number || *number < 1 || *number > 100)
        return std::nullopt;
    return number;
}

std::optional<std::vector<int>> NumberList(std::string_view text, int low, int high)
{
    std::vector<int> numbers;
    // Reads comma-separated numbers and dash ranges: "1,3,5-7" gives 1, 3, 5, 6, 7. An empty
    // piece, as in ",1" or "5-", fails to parse and refuses the whole list.
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const auto dash = piece.find('-');
        const auto first = Parsed<int>(piece.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : Parsed<int>(piece.substr(dash + 1));
        // A reversed range such as "3-1" is refused; since first is no more than last, these two
        // bounds checks cover both ends.
        if (!first || !last || *first < low || *last > high || *first > *last)
            return std::nullopt;
        // Duplicates are dropped and order of first appearance kept: "3,1-3" gives 3, 1, 2.
        for (int n = *first; n <= *last; ++n)
            if (std::find(numbers.begin(), numbers.end(), n) == numbers.end())
                numbers.push_back(n);
        // A trailing comma is refused, since the loop would otherwise end as if the list were
        // complete.
        if (comma != std::string_view::npos && text.empty())
            return std::nullopt;
    }
    // Empty text gives no list at all, not an empty one.
    if (numbers.empty())
        return std::nullopt;
    return numbers;
}

std::optional<std::vector<unsigned>> RateList(std::string_view text)
{
    std::vector<unsigned> rates;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const auto rate = ModuleLine::RateOf(piece);
        if (!rate)
            return std::nullopt;
        // Unlike NumberList, repeated rates are kept.
        rates.push_back(*rate);
        if (comma != std::string_view::npos && text.empty())
            return std::nullopt;
    }
    if (rates.empty())
        return std::nullopt;
    return rates;
}

std::string RatesText(std::string_view separator)
{
    std::string text;
    // The module's rates in their table's order, joined by `separator`.
    for (const std::string_view rate : RegisterMap::ModuleBaudRates)
        text += (text.empty() ? "" : std::string(separator)) + std::string(rate);
    return text;
}

std::string ReadBaud(std::string_view text, unsigned& baud)
{
    const auto rates = RateList(text);
    // The list reader is reused, so "9600,19200" parses but is refused for naming more than one
    // rate.
    if (!rates || rates->size() != 1)
        return Tr("vk35ctl", "--baud takes one of the module's rates: %1").arg(RatesText(", "));
    baud = rates->front();
    return {};
}

std::string ReadStopBits(std::string_view text, int& stopBits)
{
    // Only these spellings are taken; "1.5" gets a refusal of its own.
    if (text == "1" || text == "1.0")
        stopBits = 1;
    else if (text == "2" || text == "2.0")
        stopBits = 2;
    else if (text == "1.5")
        return Tr("vk35ctl", "--stop 1.5: a computer's serial port cannot send 1.5 stop bits; use 1 or 2");
    else
        return Tr("vk35ctl", "--stop takes 1 or 2");
    return {};
}

std::string ReadParity(std::string_view text, char& parity)
{
    const std::string word = Lower(text);
    if (word == "none" || word == "n")
        parity = 'N';
    else if (word == "odd" || word == "o")
        parity = 'O';
    else if (word == "even" || word == "e")
        parity = 'E';
    else
        return Tr("vk35ctl", "--parity takes none, odd or even");
    return {};
}

std::string ReadAddress(std::string_view text, std::uint8_t& station)
{
    // Unlike --station and --renumber, --address takes 0 and 255 as well.
    int number = 0;
    if (std::string refusal = WholeIn(text, 0, 255, number, Tr("vk35ctl", "--address takes a station address 0 to 255"));
        !refusal.empty())
        return refusal;
    station = static_cast<std::uint8_t>(number);
    return {};
}

std::string ReadTimeoutMargin(std::string_view text, std::chrono::milliseconds& margin)
{
    int milliseconds = 0;
    if (std::string refusal = WholeIn(text, 0, LongestTimeoutMargin, milliseconds,
                                      Tr("vk35ctl", "--timeout-margin takes milliseconds, 0 to %1").arg(LongestTimeoutMargin));
        !refusal.empty())
        return refusal;
    margin = std::chrono::milliseconds(milliseconds);
    return {};
}

std::string ReadRetries(std::string_view text, int& retries)
{
    return WholeIn(text, 0, MostRetries, retries,
                   Tr("vk35ctl", "--retries takes a number of retries, 0 to %1").arg(MostRetries));
}

std::string ReadPorts(std::string_view text, std::vector<int>& ports)
{
    return ListIn(text, 1, 100, ports, Tr("vk35ctl", "--ports takes COM numbers 1 to 100, such as 1-16 or 1,3,5-8"));
}

std::string ReadRates(std::string_view text, std::vector<unsigned>& rates)
{
    auto list = RateList(text);
    if (!list)
        return Tr("vk35ctl", "--rates takes the module's rates, comma separated: %1").arg(RatesText(","));
    rates = std::move(*list);
    return {};
}

std::string ReadAddresses(std::string_view text, std::vector<int>& stations)
{
    return ListIn(text, 1, 255, stations, Tr("vk35ctl", "--addresses takes stations 1 to 255, such as 1-247"));
}

std::string ReadStations(std::string_view text, std::vector<int>& stations)
{
    return ListIn(text, 1, 255, stations, Tr("vk35ctl", "--stations takes stations 1 to 255, such as 1-8 or 3,5"));
}

std::string ReadStation(std::string_view text, int& station)
{
    return WholeIn(text, 1, 247, station, Tr("vk35ctl", "--station takes a station 1 to 247"));
}

std::string ReadRenumber(std::string_view text, int& station)
{
    return WholeIn(text, 1, 247, station, Tr("vk35ctl", "--renumber takes a station 1 to 247"));
}

std::string ReadSamples(std::string_view text, int& samples)
{
    return WholeIn(text, 1, 100000, samples, Tr("vk35ctl", "--samples takes a number of readings, 1 to 100000"));
}

std::string ReadExpectation(std::string_view text, Expectations& expectations)
{
    return AddExpectation(text, expectations);
}

std::string ReadInterval(std::string_view text, double& seconds)
{
    const auto number = Parsed<double>(text);
    // from_chars can read "inf" and "nan"; a NaN fails every comparison, so isfinite is what
    // refuses it.
    if (!number || !std::isfinite(*number) || *number < 0 || *number > LongestInterval)
        return Tr("vk35ctl", "--interval takes seconds, 0 to 86400");
    seconds = *number;
    return {};
}

std::string ReadCount(std::string_view text, long& count)
{
    // Any positive long, with the upper bound at long's maximum.
    return WholeIn(text, 1L, std::numeric_limits<long>::max(), count, Tr("vk35ctl", "--count takes a number of readings, 1 or more"));
}

std::string ReadMaxFailures(std::string_view text, long& count)
{
    return WholeIn(text, 1L, std::numeric_limits<long>::max(), count,
                   Tr("vk35ctl", "--max-failures takes a number of failed readings, 1 or more"));
}

std::string ReadReads(std::string_view text, int& reads)
{
    return WholeIn(text, 1, 10000, reads, Tr("vk35ctl", "--reads takes a number of reads, 1 to 10000"));
}

std::string ReadText(std::string_view text, std::string& value)
{
    // A repeated text option keeps its last value, not a gathered one.
    value = text;
    return {};
}

}  // namespace Vk35Ctl
