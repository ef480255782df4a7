#include "Options.h"

#include "GuardCodes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Vk35Sim {

namespace {

template <typename Number>
std::optional<Number> WholeNumber(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<ChannelInput> InputValue(std::string_view text)
{
    if (text == "open")
        return ChannelInput::OpenCircuit();
    if (text == "over")
        return ChannelInput::OverRange();
    const auto fraction = WholeNumber<double>(text);
    if (!fraction || !std::isfinite(*fraction) || *fraction < 0.0 || *fraction > 1.0)
        return std::nullopt;
    return ChannelInput::Signal(*fraction);
}

// "CHn=VALUE": the channel index and its input.
std::optional<std::pair<int, ChannelInput>> FixedInput(std::string_view text)
{
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || text.size() < 2 || (text.substr(0, 2) != "CH" && text.substr(0, 2) != "ch"))
        return std::nullopt;
    const auto channel = WholeNumber<int>(text.substr(2, equals - 2));
    const auto input = InputValue(text.substr(equals + 1));
    if (!channel || *channel < 1 || *channel > Registers::ChannelCount || !input)
        return std::nullopt;
    return std::pair{*channel - 1, *input};
}

// Applies one option that takes a value; false when the value is not one the option takes.
bool ApplyValue(Options& options, std::string_view name, std::string_view value)
{
    LineSettings& line = options.module.line;
    if (name == "--address") {
        const auto address = WholeNumber<int>(value);
        if (!address || *address < 1 || *address > 255)
            return false;
        line.address = static_cast<std::uint8_t>(*address);
    } else if (name == "--baud") {
        const auto rate = WholeNumber<unsigned>(value);
        const auto position = rate ? BaudPositionOf(*rate) : std::nullopt;
        if (!position)
            return false;
        line.baudPosition = *position;
    } else if (name == "--parity") {
        if (value == "none")
            line.parity = Parity::None;
        else if (value == "odd")
            line.parity = Parity::Odd;
        else if (value == "even")
            line.parity = Parity::Even;
        else
            return false;
    } else if (name == "--stop") {
        if (value == "1")
            line.stopBits = StopBits::One;
        else if (value == "1.5")
            line.stopBits = StopBits::OneAndHalf;
        else if (value == "2")
            line.stopBits = StopBits::Two;
        else
            return false;
    } else if (name == "--link") {
        if (value.empty())
            return false;
        options.linkPath = value;
    } else if (name == "--input") {
        const auto input = FixedInput(value);
        if (!input)
            return false;
        options.module.fixedInputs[input->first] = input->second;
    } else {
        return false;
    }
    return true;
}

bool TakesValue(std::string_view name)
{
    return name == "--address" || name == "--baud" || name == "--parity" || name == "--stop" || name == "--link"
           || name == "--input";
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string_view>& args)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--no-pacing") {
            options.pacing = false;
        } else if (name == "--no-restart") {
            options.module.ignoresRestart = true;
        } else if (name == "--quiet") {
            options.quiet = true;
        } else if (name == "--help") {
            options.help = true;
        } else if (!TakesValue(name)) {
            return {std::nullopt, "unknown option " + std::string(name)};
        } else if (i + 1 == args.size()) {
            return {std::nullopt, std::string(name) + " needs a value"};
        } else if (!ApplyValue(options, name, args[++i])) {
            return {std::nullopt, "bad value for " + std::string(name) + ": " + std::string(args[i])};
        }
    }
    return {options, {}};
}

std::string Synopsis()
{
    return "Usage: vk35-sim [--address N] [--baud RATE] [--parity none|odd|even] [--stop 1|1.5|2]\n"
           "                [--link PATH] [--input CHn=FRACTION|open|over]... [--no-restart]\n"
           "                [--no-pacing] [--quiet]\n";
}

std::string HelpText()
{
    char guardCodes[200];
    std::snprintf(guardCodes, sizeof guardCodes,
                  "Restart: write 0x%04X to register 0x0025. Reset: write 0x%04X to register 0x0109.\n",
                  GuardCodes::RestartCode, GuardCodes::ResetCode);
    return Synopsis()
           + "\n"
             "Plays a VK35 module answering Modbus RTU (functions 03, 04 and 06) on a new\n"
             "pseudo-terminal, whose device path is the first line of standard output.\n"
             "\n"
             "  --address N       station address, 1 to 255 (default 1)\n"
             "  --baud RATE       300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000,\n"
             "                    57600 or 115200 (default 9600)\n"
             "  --parity P        none, odd or even (default none)\n"
             "  --stop S          stop bits, 1, 1.5 or 2 (default 1)\n"
             "  --link PATH       also make PATH a symbolic link to the device; removed at the end\n"
             "  --input CHn=V     fix channel n (1 to 8) at V: a fraction 0 to 1 of its span, open\n"
             "                    (open circuit) or over (over range); may be repeated\n"
             "  --no-restart      echo a restart but go on at the old settings, as a module\n"
             "                    whose restart failed\n"
             "  --no-pacing       reply at once instead of at the pace of the line\n"
             "  --quiet           do not log requests and replies on standard error\n"
             "  --help            show this text\n"
             "\n"
             "At power-up every channel is 4~20mA with limits 0 and 1000 tenths (0.0 to 100.0),\n"
             "calibration 0 and its input enabled; the sensor type is PT100, the temperature\n"
             "25.0 and the ID random. A channel without --input drifts slowly by up to 5% of\n"
             "its span around a level of its own: CH1 at 20%, each further channel 8% higher.\n"
             "\n"
             "The module answers only while the line runs at its own baud rate; parity and stop\n"
             "bits cannot block a reply. A written station address, baud rate, parity or stop\n"
             "bits take effect at the next restart. A reset within 2 s of power-up or of a\n"
             "restart returns to 9600 baud, 8 N 1 and station 1; later it is refused with\n"
             "exception 04 (device failure). A calibration outside -128 to 127 tenths (-12.8\n"
             "to 12.7) is refused with exception 03 (illegal data value).\n"
           + guardCodes
           + "\n"
             "Ends cleanly on SIGINT or SIGTERM.\n";
}

}  // namespace Vk35Sim
