#include "ctl/commands/CommandLine.h"
#include "ctl/commands/Commands.h"
#include "ctl/commands/ExitCodes.h"
#include "ctl/line/LibModbusMaster.h"
#include "ctl/commands/PortDevice.h"
#include "serial/AppSettings.h"

#include <QCoreApplication>

#include <iostream>
#include <map>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The window's settings name the devices behind the COM numbers; sharing them makes
    // COM5 the same device in both programs.
    QCoreApplication::setApplicationName(QStringLiteral("vk35tool"));

    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const Vk35Ctl::ParsedCommandLine parsed = Vk35Ctl::ParseCommandLine(args);
    if (!parsed.invocation) {
        std::cerr << "vk35ctl: " << parsed.error << "\nSee vk35ctl --help.\n";
        return Vk35Ctl::ExitCode::Usage;
    }
    const Vk35Ctl::Invocation& run = *parsed.invocation;
    if (run.help) {
        std::cout << Vk35Ctl::HelpText(run.command);
        return Vk35Ctl::ExitCode::Done;
    }

    std::vector<int> operandPorts;
    for (const std::string& operand : run.operands)
        if (const auto port = Vk35Ctl::PortNumber(operand))
            operandPorts.push_back(*port);
    const bool namesPorts = run.command == "ports" || run.command == "scan" || !operandPorts.empty();
    if (const QString problem = AppSettings::Problem(); namesPorts && !problem.isEmpty()) {
        std::cerr << "vk35ctl: the settings file " << AppSettings::FilePath().toStdString()
                  << " cannot be used: " << problem.toStdString()
                  << "; without it no COM number can be trusted to name the right device\n";
        return Vk35Ctl::ExitCode::Usage;
    }
    if (Vk35Ctl::ToldOfRefusedPorts(operandPorts, std::cerr))
        return Vk35Ctl::ExitCode::Usage;

    const auto margin = run.timeoutMargin;
    Vk35Ctl::Context context{[margin] { return std::make_unique<Vk35Ctl::LibModbusMaster>(margin); }, std::cout,
                              std::cerr, run.retries};
    const std::map<std::string, int (*)(const Vk35Ctl::Invocation&, Vk35Ctl::Context&)> commands{
        {"ports", Vk35Ctl::RunPorts}, {"scan", Vk35Ctl::RunScan},   {"read", Vk35Ctl::RunRead},
        {"save", Vk35Ctl::RunSave},   {"apply", Vk35Ctl::RunApply}, {"diff", Vk35Ctl::RunDiff},
        {"watch", Vk35Ctl::RunWatch},
        {"commission", Vk35Ctl::RunCommission},
        {"report", Vk35Ctl::RunReport},
        {"doctor", Vk35Ctl::RunDoctor},
        {"listen", Vk35Ctl::RunListen},
    };
    return commands.at(run.command)(run, context);
}
