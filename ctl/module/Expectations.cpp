/*
 * Parses --expect arguments such as CH2=12.5±0.2 into per-channel Expectation values, checks
 * readings against them and formats them back as text. AddExpectation splits the text at '=',
 * finds the '±' sign or its ASCII spelling '+-', and parses both sides with Number. It then fills
 * either one channel or all of them. Holds compares the distance from the reference value with the
 * tolerance plus a tiny slack.
 */
#include "ctl/module/Expectations.h"

#include "ctl/text/Tr.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Vk35Ctl {

namespace {

// Two bytes in UTF-8, which is why the sign's length is taken from size() rather than assumed to
// be one.
constexpr std::string_view PlusMinus = "±";
constexpr std::string_view AsciiPlusMinus = "+-";
// A reading shown in tenths sits on the edge of a tolerance given in tenths; rounding of
// the division must not put it outside.
constexpr double EdgeSlack = 1e-9;

// from_chars must consume the whole text, so "12.5x", " 12.5" and "+12.5" are rejected, and so are
// infinity and NaN.
std::optional<double> Number(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Shown(double value)
{
    char text[32];
    // %g keeps six significant digits: 12.5 shows as "12.5", and 1234567 as "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

bool Expectation::Holds(double reading) const
{
    // For example, value 12.5, tolerance 0.2 and reading 12.7: the floating-point difference can
    // come out a hair above 0.2, and the slack keeps the reading inside.
    return std::fabs(reading - value) <= tolerance + EdgeSlack;
}

std::string ExpectationText(const Expectation& expectation)
{
    return Shown(expectation.value) + std::string(PlusMinus) + Shown(expectation.tolerance);
}

std::string AddExpectation(std::string_view text, Expectations& expectations)
{
    const std::string usage =
        Tr("vk35ctl", "--expect takes CHn=VALUE±TOL or all=VALUE±TOL (+- for ±), such as CH1=12.5±0.2, not %1").arg(text);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return usage;
    const std::string_view who = text.substr(0, equals);
    std::string_view reference = text.substr(equals + 1);
    // '±' is preferred; '+-' is looked for only when '±' is absent. So "CH1=12.5+-0.2" splits into
    // "12.5" and "0.2", and "-3+-0.1" splits into "-3" and "0.1".
    auto sign = reference.find(PlusMinus);
    std::size_t signSize = PlusMinus.size();
    if (sign == std::string_view::npos) {
        sign = reference.find(AsciiPlusMinus);
        signSize = AsciiPlusMinus.size();
    }
    if (sign == std::string_view::npos)
        return usage;
    const auto value = Number(reference.substr(0, sign));
    const auto tolerance = Number(reference.substr(sign + signSize));
    if (!value || !tolerance || *tolerance < 0)
        return usage;

    int first = 0;
    int last = RegisterMap::ChannelCount - 1;
    if (who != "all") {
        // "CH" alone is rejected by the size check; "ch3" is accepted, but "Ch3" is not. A whole
        // value such as "1.0" passes the floor test as channel 1.
        const bool named = who.size() > 2 && (who.substr(0, 2) == "CH" || who.substr(0, 2) == "ch");
        const auto channel = named ? Number(who.substr(2)) : std::nullopt;
        if (!channel || *channel != std::floor(*channel) || *channel < 1 || *channel > RegisterMap::ChannelCount)
            return usage;
        first = last = static_cast<int>(*channel) - 1;
    }
    // Overwrites anything set earlier for these channels, so a later argument wins.
    for (int ch = first; ch <= last; ++ch)
        expectations[ch] = Expectation{*value, *tolerance};
    return {};
}

}  // namespace Vk35Ctl
