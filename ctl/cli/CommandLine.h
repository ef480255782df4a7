#pragma once

#include "ctl/line/ModbusMaster.h"

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vk35Ctl {

struct Context;

// An option that takes a value, read into a T once, when the command line is parsed.
template <typename T>
struct Option {
    std::string_view name;
    // Reads `text` into `value`, which holds what the option's earlier uses made of it (so a
    // repeated option gathers); the refusal, empty when the text is taken.
    std::string (*read)(std::string_view text, T& value);
};

// An option that takes no value.
struct Flag {
    std::string_view name;
};

// One run of the program as its command line asks for it.
struct Invocation {
    std::string command;
    std::vector<std::string> operands;
    int port = 0;  // the COM number of the module the command names first; 0 when it names none
    Line line;
    std::uint8_t station = 1;
    std::chrono::milliseconds timeoutMargin = DefaultTimeoutMargin;
    int retries = DefaultRetries;
    bool help = false;
    std::map<std::string, std::any, std::less<>> values;  // by option name, as read; a flag holds nothing

    bool Has(const Flag& flag) const { return values.find(flag.name) != values.end(); }
    template <typename T>
    bool Has(const Option<T>& option) const
    {
        return Value(option).has_value();
    }
    template <typename T>
    std::optional<T> Value(const Option<T>& option) const
    {
        const auto found = values.find(option.name);
        if (found == values.end())
            return std::nullopt;
        if (const T* value = std::any_cast<T>(&found->second))
            return *value;
        return std::nullopt;
    }
};

// An option as a command's row lists it, whatever it reads into. Made from an option
// without a word, so that a row lists its options by their names alone.
struct OptionSpec {
    template <typename T>
    OptionSpec(const Option<T>& option)
        : name(option.name), takesValue(true),
          take([read = option.read](std::string_view text, std::any& stored) {
              const T* earlier = std::any_cast<T>(&stored);
              T value = earlier ? *earlier : T{};
              std::string refusal = read(text, value);
              if (refusal.empty())
                  stored = std::move(value);
              return refusal;
          })
    {
    }
    OptionSpec(const Flag& flag)
        : name(flag.name), takesValue(false), take([](std::string_view, std::any& stored) {
              stored = std::any();
              return std::string();
          })
    {
    }

    std::string_view name;
    bool takesValue;
    std::function<std::string(std::string_view text, std::any& stored)> take;
};

enum class OperandKind {
    Module,  // COM1 to COM100
    Text,    // a file, a folder, a word: the command judges it
};

struct Operand {
    std::string_view name;
    OperandKind kind;
    bool optional = false;  // only after those that are not
};

using RunFunction = int (*)(const Invocation& run, Context& context);

// Everything the program knows of one command.
struct CommandRow {
    std::string_view name;
    std::string_view synopsis;  // "read COMn [WHAT]": the program's help lists it, and it is a line the command takes
    std::string_view summary;   // beside the synopsis, in a few words
    std::vector<Operand> operands;
    std::vector<OptionSpec> options;
    bool lineOptions = false;    // also takes the table's line options
    bool allPorts = false;       // works on every COM number, not only those it names
    std::string (*check)(const Invocation& run) = nullptr;  // a refusal no single word shows, empty when none
    std::string help;
    RunFunction run = nullptr;
};

struct CommandTable {
    std::vector<CommandRow> commands;
    std::vector<OptionSpec> lineOptions;
    std::string lineOptionsHelp;
    std::string about;    // the program's help above its list of commands
    std::string closing;  // the program's help below the line options
};

const CommandRow* FindCommand(const CommandTable& table, std::string_view name);

struct ParsedCommandLine {
    std::optional<Invocation> invocation;
    std::string error;  // why there is none
};

// The arguments after the program's name. Options may stand anywhere after the command.
ParsedCommandLine ParseCommandLine(const CommandTable& table, const std::vector<std::string_view>& args);

// The program's help, or a command's when `command` names one.
std::string HelpText(const CommandTable& table, std::string_view command = {});

}  // namespace Vk35Ctl
