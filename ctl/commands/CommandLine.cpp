/*
 * Turns the program's arguments into an Invocation. The first argument picks a command from a
 * table that gives its operand counts, the options it accepts and its help text. ParseCommandLine
 * walks the remaining arguments, taking operands and options in any order. Line options are
 * applied at once to the invocation's line settings; every other value is only range-checked; all
 * values are kept by name as text. After the walk, the operand counts and the rules between
 * options and operands are checked, and the first failure comes back as error text. HelpText draws
 * on the same table, and the number readers at the end sit outside the unnamed namespace.
 */
#include "ctl/commands/CommandLine.h"

#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Vk35Ctl {

namespace {

// Flag takes no value and is stored with an empty one. Value takes the next argument, and a later
// occurrence replaces an earlier one.
enum class Takes { Flag, Value, Repeated };  // a repeated option's values are kept one a line

// Upper bound in milliseconds for --timeout-margin, used both in the range check and in its
// refusal text.
constexpr int LongestTimeoutMargin = 10000;

// One option a command accepts. The name is matched exactly against the argument, so no
// abbreviation or "--name=value" form is taken.
struct OptionEntry {
    std::string_view name;
    Takes takes;
};

// One command's row. An operand count outside [fewestOperands, mostOperands] is refused after the
// walk, so "read" takes one or two operands and "apply" exactly two.
struct CommandEntry {
    std::string_view name;
    std::size_t fewestOperands;
    std::size_t mostOperands;
    std::vector<OptionEntry> options;
    std::string help;
};

// "300, 600, ..., 115200": the module's rates, joined.
std::string RatesText(std::string_view separator)
{
    // Starts empty so the separator goes only between rates, never before the first or after the
    // last.
    std::string text;
    for (const std::string_view rate : RegisterMap::ModuleBaudRates)
        text += (text.empty() ? "" : std::string(separator)) + std::string(rate);
    return text;
}

// The shared block of help for line options. It is appended to a command's help only when that
// command accepts --address (see HelpText), and it always ends the general usage.
std::string LineOptionsHelp()
{
    return "Line options (anywhere on the line):\n"
           "  --baud RATE      the module's baud rate (default 9600), one of\n"
           "  "
           + RatesText(", ")
           + "\n"
             "  --stop 1|2       stop bits (default 1)\n"
             "  --parity P       none, odd or even (default none)\n"
             "  --address N      station address 0 to 255 (default 1; 0 reaches any one module)\n"
             "  --timeout-margin MS\n"
             "                   wait this long beyond a reply's own time on the line before\n"
             "                   taking it as missing (default "
           + std::to_string(DefaultTimeoutMargin.count())
           + ")\n"
             "  --retries N      try an exchange again up to N times, after draining the line,\n"
             "                   when its reply is lost, garbled or followed by a second frame\n"
             "                   (default "
           + std::to_string(DefaultRetries) + ", at most " + std::to_string(MostRetries) + ")\n";
}

// The six options that set how a module is reached; each has its value applied by ApplyLineOption
// as soon as it is read.
const std::vector<OptionEntry> LineOptions{{"--baud", Takes::Value},
                                           {"--stop", Takes::Value},
                                           {"--parity", Takes::Value},
                                           {"--address", Takes::Value},
                                           {"--timeout-margin", Takes::Value},
                                           {"--retries", Takes::Value}};

// Takes the command's own options by value and appends the line options after them, so a lookup by
// name finds either kind.
std::vector<OptionEntry> WithLineOptions(std::vector<OptionEntry> options)
{
    options.insert(options.end(), LineOptions.begin(), LineOptions.end());
    return options;
}

// Every command the parser knows, built once on the first call and returned by reference for the
// rest of the run.
const std::vector<CommandEntry>& Commands()
{
    // Function-local static: the help strings built with std::to_string are made on the first
    // call, and the C++ runtime makes that first initialisation happen only once even with
    // concurrent callers. The scan row lists --stop, --parity and --timeout-margin by hand but not
    // --address, so HelpText does not append the line options block to it.
    static const std::vector<CommandEntry> commands{
        {"ports", 0, 0, {},
         "Usage: vk35ctl ports\n"
         "\n"
         "Lists the COM numbers and the device behind each, as the window names them.\n"},
        {"scan", 0, 0,
         {{"--ports", Takes::Value}, {"--rates", Takes::Value}, {"--addresses", Takes::Value},
          {"--stop", Takes::Value}, {"--parity", Takes::Value}, {"--timeout-margin", Takes::Value},
          {"--json", Takes::Flag}},
         "Usage: vk35ctl scan [--ports 1-16] [--rates 300,...,115200] [--addresses LIST]\n"
         "                    [--stop 1|2] [--parity none|odd|even] [--timeout-margin MS] [--json]\n"
         "\n"
         "Finds modules on every port at once. At each rate a module counts only when a reply\n"
         "with a right CRC comes back: first a read at station 0, which a module answers\n"
         "whatever its own address, then of its station address register. With --addresses\n"
         "the stations are asked one by one, for a bus that holds several modules. A port\n"
         "stops at the first rate where something answers.\n"
         "\n"
         "  --ports LIST      COM numbers, such as 1-16 or 1,3,5-8 (default 1-16)\n"
         "  --rates LIST      baud rates, comma separated, tried in this order (default all twelve\n"
         "                    of the module's: 9600, the factory rate, first, then from the\n"
         "                    fastest down)\n"
         "  --addresses LIST  stations 1 to 255 to ask one by one, such as 1-247\n"
         "  --stop, --parity  line settings to search with (default 1 stop bit, no parity)\n"
         "  --timeout-margin MS\n"
         "                    wait this long beyond a reply's own time on the line before\n"
         "                    trying the next rate (default "
             + std::to_string(DefaultTimeoutMargin.count()) + ")\n"
         "  --json            print the modules found as JSON\n"
         "\n"
         "Exit status 3 when no module answered.\n"},
        {"read", 1, 2, WithLineOptions({{"--json", Takes::Flag}, {"--csv", Takes::Flag}, {"-v", Takes::Flag}}),
         "Usage: vk35ctl read COMn [values|ad|config|all] [--json|--csv] [line options]\n"
         "\n"
         "Reads the module and prints a table with the units the window shows:\n"
         "  values  the eight channels' physical values (default)\n"
         "  ad      each channel's raw AD value in the three formats, in volts or mA\n"
         "  config  communication settings, sensor type and every channel's settings\n"
         "  all     all of the above\n"
         "\n"
         "  --json  print JSON\n"
         "  --csv   print CSV\n"
         "  -v      say where the module would not give registers in one request, and each retry\n"},
        {"save", 1, 1, WithLineOptions({{"-o", Takes::Value}, {"-v", Takes::Flag}}),
         "Usage: vk35ctl save COMn -o FILE [line options]\n"
         "\n"
         "Reads the module's whole configuration twice and, when the two reads agree, writes\n"
         "it, with its ID and the time, to FILE as JSON (the format is in the README).\n"
         "\n"
         "  -v  say where the module would not give registers in one request, and each retry\n"},
        {"apply", 2, 2, WithLineOptions({{"--dry-run", Takes::Flag}, {"-v", Takes::Flag}}),
         "Usage: vk35ctl apply COMn FILE [--dry-run] [line options]\n"
         "\n"
         "Writes to the module what differs from FILE, reads every written register back and\n"
         "prints what changed. Communication settings go last, followed by a restart, a\n"
         "re-open at the new settings and a read that confirms them. A write whose echo is\n"
         "lost is settled by reading the register back. The result comes from the module read\n"
         "whole after the writes. The line options name the settings the module runs before\n"
         "the change.\n"
         "\n"
         "  --dry-run  print what would change and write nothing\n"
         "  -v         say where the module would not give registers in one request\n"
         "\n"
         "Ctrl-C or SIGTERM lets the register in hand be written and read back, then stops\n"
         "and lists what was and was not written; a second one ends at once.\n"
         "\n"
         "Exit status 1 when the file holds a value the module would not take (nothing is\n"
         "written then) or a written value did not take; 3 when the module fell silent, with\n"
         "what was written, not written and unknown (neither echo nor read-back came); 130\n"
         "when stopped by a signal.\n"},
        {"diff", 2, 2, WithLineOptions({{"-v", Takes::Flag}}),
         "Usage: vk35ctl diff A B [line options]\n"
         "\n"
         "A and B are each a saved file or a module (COMn). Prints the configuration\n"
         "registers that differ; the ID and the time are a record, not configuration.\n"
         "The line options apply to the modules; two modules on two ports are read at\n"
         "the same time. Exit status 0 when nothing differs.\n"
         "\n"
         "  -v  say where a module would not give registers in one request, and each retry\n"},
        {"watch", 1, 1,
         WithLineOptions({{"--interval", Takes::Value},
                          {"--csv", Takes::Value},
                          {"--count", Takes::Value},
                          {"--max-failures", Takes::Value}}),
         "Usage: vk35ctl watch COMn [--interval S] [--csv FILE] [--count N] [--max-failures N]\n"
         "                          [line options]\n"
         "\n"
         "Reads all eight channels again and again and prints them, one line a reading. A\n"
         "reading that fails is a row with the failure in its last column, and the watch goes\n"
         "on; it ends when the port is lost or after --max-failures failures in a row.\n"
         "\n"
         "  --interval S        seconds from one reading to the next (default 1)\n"
         "  --csv FILE          also append each reading to FILE, with its ISO 8601 time\n"
         "  --count N           stop after N readings (default: until interrupted)\n"
         "  --max-failures N    stop after N failed readings in a row (default 10)\n"},
        {"doctor", 1, 1, WithLineOptions({{"--json", Takes::Flag}, {"--reads", Takes::Value}, {"--force", Takes::Flag}}),
         "Usage: vk35ctl doctor COMn [--reads N] [--force] [--json] [line options]\n"
         "\n"
         "Probes the line and the module and says what is wrong, the most likely cause first,\n"
         "with a hint for each finding. It first listens for a quiet line (100 ms, or 10 frame\n"
         "gaps if longer, within 2 s): frames it did not cause are a finding of their own,\n"
         "another master polling or a line that is never quiet, with their rate, and on such a\n"
         "line it sends nothing unless --force is given. Then:\n"
         "  - replies, missing replies, wrong CRCs and exceptions over N reads of the station\n"
         "    address, and the reply time (min, median, 99th percentile, max) beside the wire time\n"
         "  - an adapter that echoes what it sends (the echo is taken off, and the probes go on)\n"
         "  - silence at the given settings: the other rates and parities are tried, station 0\n"
         "    first, and the settings where the module answers are named\n"
         "  - two modules answering one station, line noise, slow replies\n"
         "  - channels the module reports as 开路, 超限, 短路 or 错误\n"
         "\n"
         "  --reads N  reads in the health series (default 50)\n"
         "  --force    probe even a line that another master uses or that is never quiet;\n"
         "             the reads may collide with its frames\n"
         "  --json     print the figures and findings as JSON\n"
         "\n"
         "Exit status 0 when healthy, 1 when a finding needs action, 3 when nothing answers.\n"},
        {"listen", 1, 1,
         WithLineOptions({{"--json", Takes::Flag}, {"--raw", Takes::Flag}, {"--csv", Takes::Value},
                          {"--count", Takes::Value}}),
         "Usage: vk35ctl listen COMn [--json] [--raw] [--csv FILE] [--count N] [line options]\n"
         "\n"
         "Follows a bus that another master drives, and never transmits: the port is opened\n"
         "read-only. Frames are cut at the silence of 3.5 characters at the given rate, each\n"
         "request is paired with its reply, and every exchange is printed as one line with its\n"
         "time and station, in the module's terms:\n"
         "  12:00:01.250 站1 读 CH3 模拟量输入类型 → 4~20mA\n"
         "A reply with a wrong CRC, a request without a reply (超时), a reply that does not fit\n"
         "its request (回复不符), registers the module does not have and writes of several\n"
         "registers (plain Modbus) and bytes that are no frame (hex) are told as such.\n"
         "\n"
         "  --json      one JSON object a line\n"
         "  --raw       add the frames in hex\n"
         "  --csv FILE  also append each exchange to FILE\n"
         "  --count N   stop after N lines (default: until interrupted)\n"
         "\n"
         "The line options name the bus's settings; --address is not used, --retries refused.\n"},
        {"commission", 2, 2,
         WithLineOptions({{"--station", Takes::Value}, {"--stations", Takes::Value}, {"--renumber", Takes::Value},
                          {"--samples", Takes::Value}, {"--expect", Takes::Repeated}, {"--records", Takes::Value},
                          {"--operator", Takes::Value}, {"--batch", Takes::Flag}, {"--json", Takes::Flag}}),
         "Usage: vk35ctl commission COMn TEMPLATE [--station N | --stations LIST [--renumber FIRST]]\n"
         "                          [--samples N] [--expect CHn=VALUE±TOL]... [--records DIR]\n"
         "                          [--operator NAME] [--batch] [--json] [line options]\n"
         "\n"
         "Brings modules into service from TEMPLATE, a saved configuration. On the bench the\n"
         "module on COMn is found as scan finds it and gets the next free station, counting up\n"
         "from the template's (or --station); with --stations each listed station on the bus\n"
         "is done in turn at the line options' settings and keeps its station unless\n"
         "--renumber hands out new ones from FIRST. What differs is written and read back,\n"
         "communication settings last, then a restart and a confirming read; a module that\n"
         "falls silent after the restart is looked for at its new and old settings and at its\n"
         "reset defaults. Then every enabled channel is sampled and proved, and a record of\n"
         "the module, keyed by its ID, goes to DIR with a row in DIR/commissioning.csv.\n"
         "\n"
         "  --station N       the first station to hand out on the bench (default: the template's)\n"
         "  --stations LIST   the stations on a bus, such as 1-8 or 3,5\n"
         "  --renumber FIRST  give the bus's modules stations from FIRST on\n"
         "  --samples N       readings of each channel (default 10)\n"
         "  --expect CHn=VALUE±TOL  the reference applied to a channel, in its unit; all=... for\n"
         "                    every channel; may be repeated; +- may stand for ±\n"
         "  --records DIR     where the records go (default ./vk35-records)\n"
         "  --operator NAME   who commissions, for the record\n"
         "  --batch           after each module ask for the next, counting the station up\n"
         "  --json            print each module's result as a line of JSON\n"
         "\n"
         "A channel fails when it reports 开路, 超限, 短路 or 错误, reads outside its own range or\n"
         "strays from --expect. Ctrl-C between modules ends the run; during a module it ends\n"
         "after the register being written, says what was written and records no PASS.\n"
         "Exit status 0 when every module passed, 1 when one failed or the template holds a\n"
         "value the module would not take (nothing is written then), 3 when no module answered,\n"
         "130 when stopped.\n"},
        {"report", 1, 1, {{"-o", Takes::Value}, {"--json", Takes::Flag}},
         "Usage: vk35ctl report DIR [-o FILE] [--json]\n"
         "\n"
         "Gathers the commissioning records in DIR into one self-contained HTML page, DIR/report.html\n"
         "unless -o names another: who serves which station, one row per module with its history,\n"
         "then a printable page per module from its latest record, with its configuration, a trend\n"
         "of each channel's samples and a line for the site's signature.\n"
         "\n"
         "  -o FILE  write the page to FILE\n"
         "  --json   print the summary as JSON; the page only with -o\n"
         "\n"
         "A folder of more than 20000 records or 512 MiB is refused (exit status 2). A file named\n"
         "*.json that cannot be read as a record is named, on the page too, and the exit status is 1.\n"},
    };
    // A reference into the static vector, so the pointers FindCommand hands out stay valid until
    // the program ends.
    return commands;
}

// Exact, case-sensitive match on the command name; null when none matches, which ParseCommandLine
// turns into "unknown command".
const CommandEntry* FindCommand(std::string_view name)
{
    const auto& commands = Commands();
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const auto& c) { return c.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

// The whole text as a number, with std::from_chars: the same in every locale.
template <typename Number>
std::optional<Number> Parsed(std::string_view text)
{
    // std::from_chars accepts no leading whitespace and no '+' sign, so "+5" and " 5" are both
    // refused. A '-' is read for signed types. Out-of-range input reports an error instead of
    // wrapping.
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing text: "5x" parses 5 but stops before the 'x', so it gives
    // nothing. Empty text is refused explicitly.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Lowercases byte by byte. The cast to unsigned char keeps std::tolower defined for bytes above
// 127.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Applies a line option; the error text, empty when the value is taken.
std::string ApplyLineOption(Invocation& run, std::string_view name, std::string_view value)
{
    // RateList must give exactly one rate, so a list such as "9600,19200" is refused here even
    // though each rate in it is valid.
    if (name == "--baud") {
        const auto rates = RateList(value);
        if (!rates || rates->size() != 1)
            return "--baud takes one of the module's rates: " + RatesText(", ");
        run.line.baud = rates->front();
    } else if (name == "--stop") {
        // "1.0" and "2.0" are taken as 1 and 2. "1.5" gets its own refusal naming the reason,
        // instead of the generic one.
        if (value == "1" || value == "1.0")
            run.line.stopBits = 1;
        else if (value == "2" || value == "2.0")
            run.line.stopBits = 2;
        else if (value == "1.5")
            return "--stop 1.5: a computer's serial port cannot send 1.5 stop bits; use 1 or 2";
        else
            return "--stop takes 1 or 2";
    } else if (name == "--parity") {
        // Matching is case-insensitive: "Even", "E" and "even" all store 'E'. The line setting
        // keeps only the upper-case letter.
        const std::string parity = Lower(value);
        if (parity == "none" || parity == "n")
            run.line.parity = 'N';
        else if (parity == "odd" || parity == "o")
            run.line.parity = 'O';
        else if (parity == "even" || parity == "e")
            run.line.parity = 'E';
        else
            return "--parity takes none, odd or even";
    } else if (name == "--address") {
        // 0 to 255 fits std::uint8_t exactly, so the cast cannot truncate once the range check
        // passes.
        const auto station = Parsed<int>(value);
        if (!station || *station < 0 || *station > 255)
            return "--address takes a station address 0 to 255";
        run.station = static_cast<std::uint8_t>(*station);
    } else if (name == "--timeout-margin") {
        const auto margin = Parsed<int>(value);
        // A negative margin or one above LongestTimeoutMargin is refused; "250" becomes 250 ms.
        if (!margin || *margin < 0 || *margin > LongestTimeoutMargin)
            return "--timeout-margin takes milliseconds, 0 to " + std::to_string(LongestTimeoutMargin);
        run.timeoutMargin = std::chrono::milliseconds(*margin);
    } else if (name == "--retries") {
        const auto retries = Parsed<int>(value);
        // MostRetries bounds the count, and the refusal text names that same bound.
        if (!retries || *retries < 0 || *retries > MostRetries)
            return "--retries takes a number of retries, 0 to " + std::to_string(MostRetries);
        run.retries = *retries;
    }
    // Empty also for any name that is not a line option, including flags whose value is empty, so
    // the caller can call this for every option it reads.
    return {};
}

// The error text for an option's value that cannot be right, empty when it may be.
std::string CheckValue(std::string_view name, std::string_view value)
{
    // Checks only whether a value can be right; the value is still stored as text, and the lists
    // are parsed again by whoever reads them. Names that match none of these checks, such as -o or
    // --csv, are taken as they are.
    if (name == "--ports" && !NumberList(value, 1, 100))
        return "--ports takes COM numbers 1 to 100, such as 1-16 or 1,3,5-8";
    if (name == "--addresses" && !NumberList(value, 1, 255))
        return "--addresses takes stations 1 to 255, such as 1-247";
    if (name == "--rates" && !RateList(value))
        return "--rates takes the module's rates, comma separated: " + RatesText(",");
    if (name == "--interval") {
        // Parsed<double> through std::from_chars also accepts "inf" and "nan", so isfinite is
        // needed to stop them. "0.5" passes; "1e6" parses but is above 86400 and is refused.
        const auto seconds = DecimalNumber(value);
        if (!seconds || !std::isfinite(*seconds) || *seconds < 0 || *seconds > 86400)
            return "--interval takes seconds, 0 to 86400";
    }
    if (name == "--stations" && !NumberList(value, 1, 255))
        return "--stations takes stations 1 to 255, such as 1-8 or 3,5";
    // Both share the 1 to 247 range, narrower than the 1 to 255 that --stations and --addresses
    // allow, and the message names whichever option was given.
    if (name == "--station" || name == "--renumber") {
        const auto station = Parsed<int>(value);
        if (!station || *station < 1 || *station > 247)
            return std::string(name) + " takes a station 1 to 247";
    }
    if (name == "--samples") {
        const auto samples = Parsed<int>(value);
        if (!samples || *samples < 1 || *samples > 100000)
            return "--samples takes a number of readings, 1 to 100000";
    }
    if (name == "--count") {
        // Read as long, with no upper bound beyond what long holds; "0" and "-3" are refused, and
        // an overflowing value makes from_chars fail.
        const auto count = Parsed<long>(value);
        if (!count || *count < 1)
            return "--count takes a number of readings, 1 or more";
    }
    if (name == "--max-failures") {
        const auto count = Parsed<long>(value);
        if (!count || *count < 1)
            return "--max-failures takes a number of failed readings, 1 or more";
    }
    if (name == "--reads") {
        const auto reads = Parsed<int>(value);
        if (!reads || *reads < 1 || *reads > 10000)
            return "--reads takes a number of reads, 1 to 10000";
    }
    return {};
}

// Rules between a command's operands and its options. They run in this order and only the first
// failure is returned.
std::string CheckOperands(const Invocation& run)
{
    const auto portOperand = [](std::string_view text) { return PortNumber(text).has_value(); };
    // The second operand of read, when given, must be one of the four section names, matched
    // case-sensitively.
    if (run.command == "read" && run.operands.size() == 2) {
        static constexpr std::array<std::string_view, 4> sections{"values", "ad", "config", "all"};
        if (std::find(sections.begin(), sections.end(), run.operands[1]) == sections.end())
            return "read: what to read is values, ad, config or all, not " + run.operands[1];
    }
    // For read, --csv is a flag, so Has sees its presence even though the stored value is empty.
    if (run.command == "read" && run.Has("--json") && run.Has("--csv"))
        return "read: --json and --csv exclude each other";
    // doctor counts each exchange as it comes, and listen never asks.
    if ((run.command == "doctor" || run.command == "listen") && run.Has("--retries"))
        return run.command + " tries nothing again: --retries is not for it";
    if (run.command == "save" && !run.Has("-o"))
        return "save needs -o FILE";
    if (run.command == "commission" && run.Has("--renumber") && !run.Has("--stations"))
        return "commission: --renumber is for a bus (--stations); on the bench use --station";
    if (run.command == "commission" && run.Has("--station") && run.Has("--stations"))
        return "commission: --station is for the bench; on a bus (--stations) use --renumber";
    // diff and report take files or folders as their first operand. Every other command's first
    // operand must read as COM1 to COM100. Only the first operand is checked, so apply's file and
    // commission's template pass as they are.
    if (run.command != "diff" && run.command != "report" && !run.operands.empty() && !portOperand(run.operands[0]))
        return run.command + ": the module is named COM1 to COM100, not " + run.operands[0];
    return {};
}

}  // namespace

// A flag that is present and an option that is absent both give the empty string, so presence has
// to be asked with Has.
std::string Invocation::Value(std::string_view option) const
{
    const auto found = options.find(option);
    return found == options.end() ? std::string() : found->second;
}

// Walks the arguments once, left to right, and fails on the first bad argument. It returns either
// the invocation or the error text, never both.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args)
{
    Invocation run;
    // Help before any command: a second argument that names a known command selects that command's
    // help; anything else leaves the command empty, for the general usage.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        run.help = true;
        if (args.size() > 1 && FindCommand(args[1]))
            run.command = args[1];
        return {run, {}};
    }
    const CommandEntry* command = FindCommand(args[0]);
    if (!command)
        return {std::nullopt, "unknown command " + std::string(args[0])};
    run.command = command->name;

    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // --help or -h anywhere after the command sets help but does not end the walk, so a bad
        // option after it is still reported as an error.
        if (arg == "--help" || arg == "-h") {
            run.help = true;
            continue;
        }
        // An argument that does not start with '-', or that is a lone "-", is an operand. "-5"
        // starts with '-' and is looked up as an option, so it is refused as one.
        if (arg.size() < 2 || arg[0] != '-') {
            run.operands.emplace_back(arg);
            continue;
        }
        const auto option = std::find_if(command->options.begin(), command->options.end(),
                                         [&](const OptionEntry& o) { return o.name == arg; });
        if (option == command->options.end())
            return {std::nullopt, run.command + " has no option " + std::string(arg)};
        std::string value;
        if (option->takes != Takes::Flag) {
            // The next argument is taken as the value even when it starts with '-', so "--csv -o"
            // stores "-o" as the file. An empty next argument, or none at all, is refused.
            if (i + 1 == args.size() || args[i + 1].empty())
                return {std::nullopt, std::string(arg) + " needs a value"};
            value = args[++i];
        }
        // Line options are applied to the invocation before the range check. For them CheckValue
        // adds nothing, and their refusal comes from ApplyLineOption.
        if (std::string error = ApplyLineOption(run, arg, value); !error.empty())
            return {std::nullopt, error};
        if (std::string error = CheckValue(arg, value); !error.empty())
            return {std::nullopt, error};
        // Repeated values are joined with newlines, in the order given: two --expect arguments
        // "CH1=…" and "CH2=…" are stored as "CH1=…\nCH2=…".
        if (option->takes == Takes::Repeated && run.Has(arg))
            value = run.Value(arg) + "\n" + value;
        run.options[std::string(arg)] = value;
    }
    // With help asked for, operand counts and cross checks are skipped, so "read --help" works
    // without a port.
    if (run.help)
        return {run, {}};
    if (run.operands.size() < command->fewestOperands)
        return {std::nullopt, run.command + " needs more: see vk35ctl " + run.command + " --help"};
    // The message names the first operand past the limit: for "save COM1 extra", mostOperands is
    // 1, so it names "extra".
    if (run.operands.size() > command->mostOperands)
        return {std::nullopt, run.command + ": too many arguments from " + run.operands[command->mostOperands]};
    if (std::string error = CheckOperands(run); !error.empty())
        return {std::nullopt, error};
    return {run, {}};
}

std::string HelpText(std::string_view command)
{
    // A command built with WithLineOptions accepts --address, and its help gets the line options
    // block appended. An unknown or empty name falls through to the general usage.
    if (const CommandEntry* entry = FindCommand(command)) {
        const bool talks = std::any_of(entry->options.begin(), entry->options.end(),
                                       [](const OptionEntry& o) { return o.name == "--address"; });
        return std::string(entry->help) + (talks ? "\n" + LineOptionsHelp() : std::string());
    }
    return "Usage: vk35ctl COMMAND [ARGUMENTS] [OPTIONS]\n"
           "\n"
           "The command-line companion of the VK35 commissioning tool. A module is named by its\n"
           "COM number, as in the window.\n"
           "\n"
           "Commands:\n"
           "  ports                     the COM numbers and the device behind each\n"
           "  scan                      find modules on many ports at once\n"
           "  read COMn [WHAT]          values, AD values or configuration as a table\n"
           "  save COMn -o FILE         the module's configuration to a file\n"
           "  apply COMn FILE           write a saved configuration to a module\n"
           "  diff A B                  compare two configurations (files or modules)\n"
           "  watch COMn                read the channels again and again, to CSV\n"
           "  doctor COMn               say why a line or a module misbehaves\n"
           "  listen COMn               follow a bus another master drives, in the module's terms\n"
           "  commission COMn TEMPLATE  bring modules into service and record each\n"
           "  report DIR                the commissioning records as one HTML page\n"
           "\n"
           "vk35ctl COMMAND --help tells more.\n"
           "\n"
           + LineOptionsHelp()
           + "\n"
             "Exit status: 0 done, 1 verification failed or differences found, 2 usage or a\n"
             "file that cannot be used, 3 communication failure or a port another program\n"
             "holds, 130 apply stopped by a signal.\n";
}

// The whole text as a double, with the same rules as Parsed, so "inf" and "nan" come through and
// callers must check them.
std::optional<double> DecimalNumber(std::string_view text)
{
    return Parsed<double>(text);
}

// The whole text as a long; "12" gives 12, and "12.0" or "" give nothing.
std::optional<long> WholeNumberOf(std::string_view text)
{
    return Parsed<long>(text);
}

// The "COM" prefix is matched case-insensitively, and the number is read as a whole int, so "com7"
// gives 7 and "COM05" gives 5. "COM", "COM0" and "COM101" give nothing.
std::optional<int> PortNumber(std::string_view text)
{
    if (text.size() < 4 || Lower(text.substr(0, 3)) != "com")
        return std::nullopt;
    const auto number = Parsed<int>(text.substr(3));
    if (!number || *number < 1 || *number > 100)
        return std::nullopt;
    return number;
}

// Each comma-separated piece is a number or a range "a-b", checked against [low, high] and with a
// not above b. Numbers keep the order they first appear in, and repeats are dropped: "3,1-3" gives
// 3, 1, 2.
std::optional<std::vector<int>> NumberList(std::string_view text, int low, int high)
{
    std::vector<int> numbers;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const auto dash = piece.find('-');
        // Without a dash, the same number serves as both ends. "1-2-3" fails because "2-3" is not
        // a whole number, and "-3" fails because the text before the dash is empty.
        const auto first = Parsed<int>(piece.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : Parsed<int>(piece.substr(dash + 1));
        if (!first || !last || *first < low || *last > high || *first > *last)
            return std::nullopt;
        for (int n = *first; n <= *last; ++n)
            if (std::find(numbers.begin(), numbers.end(), n) == numbers.end())
                numbers.push_back(n);
        // A trailing comma leaves a comma with nothing after it, which is refused: "1," gives
        // nothing. A leading comma makes an empty first piece, which also fails.
        if (comma != std::string_view::npos && text.empty())
            return std::nullopt;
    }
    // Empty text never enters the loop and is refused here.
    if (numbers.empty())
        return std::nullopt;
    return numbers;
}

// Each comma-separated piece must be a rate that ModuleLine::RateOf takes. Unlike NumberList,
// order and repeats are kept as written: "9600,9600" gives two entries.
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
        rates.push_back(*rate);
        // As in NumberList, a trailing comma is refused, and an empty text gives nothing.
        if (comma != std::string_view::npos && text.empty())
            return std::nullopt;
    }
    if (rates.empty())
        return std::nullopt;
    return rates;
}

}  // namespace Vk35Ctl
