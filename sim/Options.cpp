#include "sim/Options.h"

#include "protocol/GuardCodes.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Vk35Sim {

namespace {

constexpr int MostDelayMs = 10000;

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

// "REG=VALUE": a register, in decimal or with 0x in hex, and the value it reads as.
std::optional<std::pair<std::uint16_t, std::uint16_t>> Preset(std::string_view text)
{
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    std::string_view reg = text.substr(0, equals);
    const bool hex = reg.substr(0, 2) == "0x" || reg.substr(0, 2) == "0X";
    std::uint16_t number{};
    if (hex)
        reg.remove_prefix(2);
    const auto [end, error] = std::from_chars(reg.data(), reg.data() + reg.size(), number, hex ? 16 : 10);
    const auto value = WholeNumber<std::uint16_t>(text.substr(equals + 1));
    if (reg.empty() || error != std::errc() || end != reg.data() + reg.size() || !value)
        return std::nullopt;
    return std::pair{number, *value};
}

std::optional<BlockRefusal> BlockRefusalOf(std::string_view text)
{
    if (text == "02")
        return BlockRefusal::IllegalDataAddress;
    if (text == "03")
        return BlockRefusal::IllegalDataValue;
    if (text == "silent")
        return BlockRefusal::Silence;
    return std::nullopt;
}

// Where an option that takes milliseconds keeps them; nothing for any other option.
std::chrono::milliseconds* DelayOf(Options& options, std::string_view name)
{
    if (name == "--latency")
        return &options.faults.latency;
    if (name == "--boot")
        return &options.faults.boot;
    if (name == "--bus-pause")
        return &options.busPause;
    if (name == "--pack-ms")
        return &options.tcp.packing;
    if (name == "--tcp-latency")
        return &options.tcp.latency;
    return nullptr;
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
    } else if (name == "--no-blocks") {
        const auto refusal = BlockRefusalOf(value);
        if (!refusal)
            return false;
        options.module.blocks = *refusal;
    } else if (name == "--noise") {
        const auto share = WholeNumber<double>(value);
        if (!share || !std::isfinite(*share) || *share < 0.0 || *share > 1.0)
            return false;
        options.faults.noise = *share;
    } else if (name == "--seed") {
        const auto seed = WholeNumber<unsigned>(value);
        if (!seed)
            return false;
        options.faults.seed = *seed;
    } else if (std::chrono::milliseconds* delay = DelayOf(options, name)) {
        const auto ms = WholeNumber<int>(value);
        if (!ms || *ms < 0 || *ms > MostDelayMs)
            return false;
        *delay = std::chrono::milliseconds(*ms);
    } else if (name == "--tcp") {
        const auto port = WholeNumber<std::uint16_t>(value);
        if (!port)
            return false;
        options.tcpPort = *port;
    } else if (name == "--drop-after") {
        const auto count = WholeNumber<unsigned>(value);
        if (!count || *count == 0)
            return false;
        options.tcp.dropAfter = *count;
    } else if (name == "--input") {
        const auto input = FixedInput(value);
        if (!input)
            return false;
        options.module.fixedInputs[input->first] = input->second;
    } else if (name == "--preset") {
        const auto preset = Preset(value);
        if (!preset)
            return false;
        options.module.presets[preset->first] = preset->second;
    } else {
        return false;
    }
    return true;
}

// Every option that takes a value, as the command line spells it; ApplyValue reads each.
constexpr std::string_view ValueOptions[] = {
    "--address", "--baud", "--parity", "--stop", "--link", "--input", "--no-blocks", "--noise", "--seed",
    "--latency", "--boot", "--bus-pause", "--tcp", "--pack-ms", "--tcp-latency", "--drop-after", "--preset",
};

// "300, 600, ..., 57600 or 115200"
std::string RateListText()
{
    std::string text;
    for (std::size_t i = 0; i < BaudRates.size(); ++i) {
        if (i > 0)
            text += i + 1 == BaudRates.size() ? " or " : ", ";
        text += std::to_string(BaudRates[i]);
    }
    return text;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string_view>& args)
{
    Options options;
    CLI::App app;
    app.set_help_flag();  // the help is the program's own text, HelpText()
    app.allow_extras();   // an unknown option is named below, in the program's own words
    app.add_flag("--help", options.help);
    app.add_flag("--quiet", options.quiet);
    app.add_flag("--echo", options.faults.echo);
    app.add_flag("--clash", options.faults.clash);
    app.add_flag("--bus", options.bus);
    app.add_flag("--mbap", options.tcp.mbap);
    app.add_flag("--no-restart", options.module.ignoresRestart);
    app.add_flag_callback("--no-pacing", [&options] { options.pacing = false; });
    for (const std::string_view name : ValueOptions)
        app.add_option_function<std::string>(std::string(name),
                                             [&options, name](const std::string& value) {
                                                 if (!ApplyValue(options, name, value))
                                                     throw CLI::ValidationError("bad value for " + std::string(name)
                                                                                + ": " + value);
                                             })
            // Applied each time it is given, in order: --input and --preset repeat, and a
            // later value of any other option replaces an earlier one.
            ->trigger_on_parse();
    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 takes them last first
    } catch (const CLI::ArgumentMismatch&) {
        // The minimum of values is taken whatever they look like, so an option falls short of
        // its value only as the last word.
        return {std::nullopt, std::string(args.back()) + " needs a value"};
    } catch (const CLI::ParseError& error) {
        return {std::nullopt, error.what()};
    }
    if (!app.remaining().empty())
        return {std::nullopt, "unknown option " + app.remaining().front()};
    const bool asksServer = options.tcp.mbap || options.tcp.packing.count() > 0 || options.tcp.latency.count() > 0
                            || options.tcp.dropAfter > 0;
    if (asksServer && !options.tcpPort)
        return {std::nullopt, "--mbap, --pack-ms, --tcp-latency and --drop-after need --tcp"};
    if (options.tcpPort && (options.bus || !options.linkPath.empty() || options.faults.echo))
        return {std::nullopt, "--tcp serves a device server: it takes no --bus, --link or --echo"};
    return {options, {}};
}

std::string Synopsis()
{
    return "Usage: vk35-sim [--address N] [--baud RATE] [--parity none|odd|even] [--stop 1|1.5|2]\n"
           "                [--link PATH] [--input CHn=FRACTION|open|over]... [--no-blocks 02|03|silent]\n"
           "                [--no-restart] [--no-pacing] [--quiet] [--echo] [--noise P [--seed N]]\n"
           "                [--latency MS] [--clash] [--boot MS] [--bus [--bus-pause MS]]\n"
           "                [--tcp PORT [--mbap] [--pack-ms N] [--tcp-latency MS] [--drop-after N]]\n"
           "                [--preset REG=VALUE]...\n";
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
             "  --baud RATE       the module's baud rate (default 9600), one of\n"
             "  "
           + RateListText()
           + "\n"
             "  --parity P        none, odd or even (default none)\n"
             "  --stop S          stop bits, 1, 1.5 or 2 (default 1)\n"
             "  --link PATH       also make PATH a symbolic link to the device; removed at the end\n"
             "  --input CHn=V     fix channel n (1 to 8) at V: a fraction 0 to 1 of its span, open\n"
             "                    (open circuit) or over (over range); may be repeated\n"
             "  --no-blocks HOW   read configuration registers only one at a time: a read of\n"
             "                    more than one that takes one in is refused with exception 02\n"
             "                    or 03, or left unanswered (silent)\n"
             "  --no-restart      echo a restart but go on at the old settings, as a module\n"
             "                    whose restart failed\n"
             "  --no-pacing       reply at once instead of at the pace of the line\n"
             "  --quiet           do not log requests and replies on standard error\n"
             "  --help            show this text\n"
             "\n"
             "Faults to order, for a tool that diagnoses a line:\n"
             "  --echo            the line hands back each request before the reply, as an RS-485\n"
             "                    adapter with its echo on does (whatever the module makes of it)\n"
             "  --noise P         flip one bit in a share P (0 to 1) of the replies\n"
             "  --seed N          the noise's sequence: the same seed flips the same replies\n"
             "                    (default 1)\n"
             "  --latency MS      hold every reply back MS milliseconds more (0 to 10000), as a\n"
             "                    slow module or a USB adapter's latency timer does\n"
             "  --clash           a second module at the same station answers too; its reply\n"
             "                    starts halfway through the first one's and the two overlap\n"
             "  --preset REG=V    holding register REG (decimal, or hex with 0x) reads as V\n"
             "                    until it is written, as a module whose store was garbled;\n"
             "                    may be repeated\n"
             "  --boot MS         answer nothing for MS milliseconds (0 to 10000), as a module\n"
             "                    that is powering up; its 2 s reset window starts after them\n"
             "  --bus             play a master polling the module at full speed instead of\n"
             "                    answering one: every read and set of the window's buttons (for\n"
             "                    CH1), then a read at the next station, which nobody answers,\n"
             "                    round after round, each frame at its wire time with a frame's\n"
             "                    silence between; for a listener. The faults apply to the replies.\n"
             "  --bus-pause MS    with --bus, the master rests MS milliseconds (0 to 10000) after\n"
             "                    each exchange, as one that polls now and then\n"
             "\n"
             "Behind a serial device server, on loopback, instead of a pseudo-terminal:\n"
             "  --tcp PORT        serve one TCP client at a time on 127.0.0.1:PORT (0: any free\n"
             "                    port); the first line of standard output is the URL to use,\n"
             "                    rtuovertcp://127.0.0.1:PORT. The server's serial side keeps\n"
             "                    the module's starting line settings: a module moved to others\n"
             "                    is lost behind it. A second client is let go at once.\n"
             "  --mbap            a Modbus TCP gateway (tcp://127.0.0.1:PORT): the unit id is the\n"
             "                    station, unit 0 a broadcast nobody answers, a silent module\n"
             "                    answered for with exception 0B after 100 ms\n"
             "  --pack-ms N       send each reply in pieces N ms apart (0 to 10000): what the\n"
             "                    serial side has brought in at each tick\n"
             "  --tcp-latency MS  hold every reply back MS milliseconds more (0 to 10000)\n"
             "  --drop-after N    close the connection after N requests\n"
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
