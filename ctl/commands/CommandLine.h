#pragma once

#include "ctl/line/ModbusMaster.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vk35Ctl {

// One run of the program as its command line asks for it.
struct Invocation {
    std::string command;
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> options;  // a flag maps to ""
    Line line;
    std::uint8_t station = 1;
    std::chrono::milliseconds timeoutMargin = DefaultTimeoutMargin;
    int retries = DefaultRetries;
    bool help = false;

    bool Has(std::string_view option) const { return options.find(option) != options.end(); }
    std::string Value(std::string_view option) const;
};

struct ParsedCommandLine {
    std::optional<Invocation> invocation;
    std::string error;  // why there is none
};

// The arguments after the program's name. Options may stand anywhere after the command.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// The program's help, or a command's when `command` names one.
std::string HelpText(std::string_view command = {});

// A number as a person types it here, with a decimal point whatever the locale says:
// "0.5" is a half, "0,5" is nothing.
std::optional<double> DecimalNumber(std::string_view text);
std::optional<long> WholeNumberOf(std::string_view text);

// "COM5" -> 5; nothing for anything that is not COM1 to COM100.
std::optional<int> PortNumber(std::string_view text);

// "1-16" or "1,3,8-10": the numbers in order, each within [low, high]; nothing when malformed.
std::optional<std::vector<int>> NumberList(std::string_view text, int low, int high);

// The module's baud rates that a list names; nothing when one is not the module's.
std::optional<std::vector<unsigned>> RateList(std::string_view text);

}  // namespace Vk35Ctl
