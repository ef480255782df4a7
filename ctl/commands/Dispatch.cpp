#include "ctl/commands/Dispatch.h"

#include "ctl/commands/Context.h"
#include "ctl/commands/ExitCodes.h"
#include "ctl/commands/Options.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/line/LibModbusMaster.h"
#include "ctl/text/Tr.h"
#include "serial/AppSettings.h"

namespace Vk35Ctl {

int RunCommandLine(const CommandTable& table, const std::vector<std::string_view>& args, std::ostream& out,
                   std::ostream& err)
{
    const ParsedCommandLine parsed = ParseCommandLine(table, args);
    if (!parsed.invocation) {
        err << "vk35ctl: " << parsed.error << "\n" << Tr("vk35ctl", "See vk35ctl --help.") << "\n";
        return ExitCode::Usage;
    }
    const Invocation& run = *parsed.invocation;
    const CommandRow* command = FindCommand(table, run.command);
    if (run.help || !command) {
        out << HelpText(table, run.command);
        return ExitCode::Done;
    }

    std::vector<int> operandPorts;
    for (const std::string& operand : run.operands)
        if (const auto port = PortNumber(operand))
            operandPorts.push_back(*port);
    if (const QString problem = AppSettings::Problem();
        (command->allPorts || !operandPorts.empty()) && !problem.isEmpty()) {
        err << "vk35ctl: "
            << Tr("vk35ctl", "the settings file %1 cannot be used: %2; without it no COM number can be trusted "
                             "to name the right device")
                   .arg(AppSettings::FilePath())
                   .arg(problem)
            << "\n";
        return ExitCode::Usage;
    }
    if (ToldOfRefusedPorts(operandPorts, err) || ToldOfDeviceServers(operandPorts, err))
        return ExitCode::Usage;

    const auto margin = run.timeoutMargin;
    Context context{[margin] { return std::make_unique<LibModbusMaster>(margin); }, out, err, run.retries};
    return command->run(run, context);
}

}  // namespace Vk35Ctl
