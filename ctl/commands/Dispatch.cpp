/*
 * Turns the words of a command line into one command's run. It parses them and prints help when
 * asked or when no command matches. It then picks the stream a person or a script reads and checks
 * the port map before building the Context the command runs in. The port map is read once and
 * moved into that Context, so every later question sees the same settings file. The command's own
 * status passes through StatusOfStop before it becomes the program's exit status.
 */
#include "ctl/commands/Dispatch.h"

#include "ctl/cli/Context.h"
#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/cli/StopSignals.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/line/PortMaster.h"
#include "ctl/text/Tr.h"
#include "serial/AppSettings.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

// --json, and a table printed as CSV (the flag, not a log file named by --csv), are for scripts.
bool PrintsForScripts(const CommandRow& command, const Invocation& run)
{
    // Only value-less options count, so an option of the same name that takes a value leaves
    // output on the stream a person reads.
    return std::any_of(command.options.begin(), command.options.end(), [&run](const OptionSpec& option) {
        return !option.takesValue && (option.name == Json.name || option.name == Csv.name)
               && run.values.contains(option.name);
    });
}

}  // namespace

int RunCommandLine(const CommandTable& table, const std::vector<std::string_view>& args, std::ostream& out,
                   std::ostream& err)
{
    return RunCommandLine(table, args, {out, out, err});
}

int RunCommandLine(const CommandTable& table, const std::vector<std::string_view>& args, OutputStreams streams)
{
    std::ostream& err = streams.err;
    const ParsedCommandLine parsed = ParseCommandLine(table, args);
    if (!parsed.invocation) {
        err << "vk35ctl: " << parsed.error << "\n" << Tr("vk35ctl", "See vk35ctl --help.") << "\n";
        return ExitCode::Usage;
    }
    const Invocation& run = *parsed.invocation;
    const CommandRow* command = FindCommand(table, run.command);
    // A command word with no row still gets help and Done, not a usage error.
    if (run.help || !command) {
        streams.shown << HelpText(table, run.command);
        return ExitCode::Done;
    }
    std::ostream& out = PrintsForScripts(*command, run) ? streams.machine : streams.shown;

    // Only operands that read as COM numbers are collected; URLs and other text reach the server
    // check below through run.operands.
    std::vector<int> operandPorts;
    for (const std::string& operand : run.operands)
        if (const auto port = PortNumber(operand))
            operandPorts.push_back(*port);
    // Read once, here, for every question the command asks of the port map.
    PortMap::PortTable ports = PortMap::PortTable::Read();
    // A broken settings file matters only when a COM number must be mapped: for a command over all
    // ports or one with a numbered operand. Other commands run without it.
    if ((command->allPorts || !operandPorts.empty()) && !ports.Problem().isEmpty()) {
        err << "vk35ctl: "
            << Tr("vk35ctl", "the settings file %1 cannot be used: %2; without it no COM number can be trusted "
                             "to name the right device")
                   .arg(AppSettings::FilePath())
                   .arg(ports.Problem())
            << "\n";
        return ExitCode::Usage;
    }
    // Each check tells its own reason on err. Short-circuiting stops at the first that tells, and
    // the run ends before any Context or port master exists.
    if (ToldOfRefusedPorts(ports, operandPorts, err) || ToldOfUnusableServers(ports, run.operands, operandPorts, err)
        || ToldOfGatewayBroadcast(ports, run, err))
        return ExitCode::Usage;

    // A watch holds a device server's link for hours: a server gone without a word is noticed.
    const PortMasterOptions master{run.Value(TimeoutMargin), run.command == "watch"};
    // The Context gets a factory, so no PortMaster exists until the command asks for one, each
    // made with the same options. `ports` is moved in and is not used here afterwards.
    Context context{[master] { return std::make_unique<PortMaster>(master); }, out, err, run.retries,
                    std::move(ports)};
    return StatusOfStop(command->run(run, context));
}

}  // namespace Vk35Ctl
