/*
 * Parses arguments against a CommandTable. The first argument names a command or asks for help.
 * Each later argument is an operand or an option, looked up first in the command's own options and
 * then, if the command takes them, in the table's line options. Each option's take stores its
 * value in Invocation::values. Once all arguments are read, the line settings are copied into the
 * invocation's fields, and the operand count, the command's own check and the module operands are
 * checked in that order. HelpText builds either one command's help or the program's list of
 * commands.
 */
#include "ctl/cli/CommandLine.h"

#include "ctl/cli/Options.h"
#include "ctl/text/Tr.h"
#include "rtuline/Endpoint.h"

#include <QCoreApplication>

#include <algorithm>

namespace Vk35Ctl {

namespace {

// Summaries begin at this column; a longer synopsis pushes its summary out to two spaces after it.
constexpr std::size_t SynopsisColumn = 26;

const OptionSpec* FindOption(const std::vector<OptionSpec>& options, std::string_view name)
{
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const OptionSpec& option) { return option.name == name; });
    return found == options.end() ? nullptr : &*found;
}

// The option `name` as `command` takes it, its own or a line option; nothing when it takes none.
const OptionSpec* OptionOf(const CommandTable& table, const CommandRow& command, std::string_view name)
{
    // A command's own option comes first, so it shadows a line option of the same name.
    if (const OptionSpec* own = FindOption(command.options, name))
        return own;
    return command.lineOptions ? FindOption(table.lineOptions, name) : nullptr;
}

// The line options read are what the command's exchanges use.
void TakeLine(Invocation& run)
{
    // Each field keeps its default when its option was not given or did not read.
    run.line.baud = run.Value(Baud).value_or(run.line.baud);
    run.line.stopBits = run.Value(StopBits).value_or(run.line.stopBits);
    run.line.parity = run.Value(Parity).value_or(run.line.parity);
    run.station = run.Value(Address).value_or(run.station);
    run.timeoutMargin = run.Value(TimeoutMargin).value_or(run.timeoutMargin);
    run.retries = run.Value(Retries).value_or(run.retries);
}

// The refusal of an operand that is not what the command takes there, empty when all are.
std::string CheckOperands(const CommandRow& command, Invocation& run)
{
    // Runs after the count check, so each operand has a row in command.operands.
    for (std::size_t i = 0; i < run.operands.size(); ++i) {
        if (command.operands[i].kind != OperandKind::Module)
            continue;
        // A URL is read, and its host looked up, before the command runs.
        if (RtuLine::LooksLikeUrl(run.operands[i]))
            continue;
        const auto port = PortNumber(run.operands[i]);
        if (!port)
            return Tr("vk35ctl", "%1: the module is named COM1 to COM100 or by a device server's URL, not %2")
                .arg(run.command)
                .arg(run.operands[i]);
        // Only the first COM operand sets the port; operands given as a URL leave it at 0.
        if (run.port == 0)
            run.port = *port;
    }
    return {};
}

}  // namespace

const CommandRow* FindCommand(const CommandTable& table, std::string_view name)
{
    const auto& commands = table.commands;
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const auto& c) { return c.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

ParsedCommandLine ParseCommandLine(const CommandTable& table, const std::vector<std::string_view>& args)
{
    Invocation run;
    // A command named after help selects its help; an unknown name is ignored, which gives the
    // program's help.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        run.help = true;
        if (args.size() > 1 && FindCommand(table, args[1]))
            run.command = args[1];
        return {run, {}};
    }
    const CommandRow* command = FindCommand(table, args[0]);
    if (!command)
        return {std::nullopt, Tr("vk35ctl", "unknown command %1").arg(args[0])};
    run.command = command->name;

    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            run.help = true;
            continue;
        }
        // A lone "-" or any word not starting with '-' is an operand.
        if (arg.size() < 2 || arg[0] != '-') {
            run.operands.emplace_back(arg);
            continue;
        }
        // The whole argument is the option's name, so a form such as "--baud=9600" matches no
        // option.
        const OptionSpec* option = OptionOf(table, *command, arg);
        if (!option)
            return {std::nullopt, Tr("vk35ctl", "%1 has no option %2").arg(run.command).arg(arg)};
        std::string_view value;
        if (option->takesValue) {
            // An empty next argument counts as a missing value.
            if (i + 1 == args.size() || args[i + 1].empty())
                return {std::nullopt, Tr("vk35ctl", "%1 needs a value").arg(arg)};
            value = args[++i];
        }
        // Values are kept under the option's name as written, and a repeated option hands its
        // earlier value to take.
        if (std::string refusal = option->take(value, run.values[std::string(arg)]); !refusal.empty())
            return {std::nullopt, refusal};
    }
    TakeLine(run);
    // With help, options must still read, but operands are not checked.
    if (run.help)
        return {run, {}};
    const auto fewest = static_cast<std::size_t>(std::count_if(
        command->operands.begin(), command->operands.end(), [](const Operand& operand) { return !operand.optional; }));
    if (run.operands.size() < fewest)
        return {std::nullopt, Tr("vk35ctl", "%1 needs more: see vk35ctl %1 --help").arg(run.command)};
    if (run.operands.size() > command->operands.size())
        return {std::nullopt, Tr("vk35ctl", "%1: too many arguments from %2")
                                  .arg(run.command)
                                  .arg(run.operands[command->operands.size()])};
    // The command's check runs before CheckOperands, so it sees port still 0.
    if (command->check)
        if (std::string refusal = command->check(run); !refusal.empty())
            return {std::nullopt, refusal};
    if (std::string refusal = CheckOperands(*command, run); !refusal.empty())
        return {std::nullopt, refusal};
    return {run, {}};
}

std::string HelpText(const CommandTable& table, std::string_view command)
{
    if (const CommandRow* row = FindCommand(table, command))
        return row->help + (row->lineOptions ? "\n" + table.lineOptionsHelp : std::string());
    std::string list;
    for (const CommandRow& row : table.commands) {
        // A 10-character synopsis gets 16 spaces before its summary; a 30-character one gets width
        // 32 and 2 spaces.
        const std::size_t width = std::max(SynopsisColumn, row.synopsis.size() + 2);
        list += "  " + std::string(row.synopsis) + std::string(width - row.synopsis.size(), ' ')
                + QCoreApplication::translate("help", row.summary.data()).toStdString() + "\n";
    }
    return table.about + list + "\n" + Tr("help", "vk35ctl COMMAND --help tells more.\n") + "\n" + table.lineOptionsHelp + "\n"
           + table.closing;
}

}  // namespace Vk35Ctl
