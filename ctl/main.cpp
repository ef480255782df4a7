#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "LibModbusMaster.h"

#include <QCoreApplication>

#include <iostream>
#include <map>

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

    Vk35Ctl::Context context{[] { return std::make_unique<Vk35Ctl::LibModbusMaster>(); }, std::cout, std::cerr};
    const std::map<std::string, int (*)(const Vk35Ctl::Invocation&, Vk35Ctl::Context&)> commands{
        {"ports", Vk35Ctl::RunPorts}, {"scan", Vk35Ctl::RunScan},   {"read", Vk35Ctl::RunRead},
        {"save", Vk35Ctl::RunSave},   {"apply", Vk35Ctl::RunApply}, {"diff", Vk35Ctl::RunDiff},
        {"watch", Vk35Ctl::RunWatch}, {"commission", Vk35Ctl::RunCommission}, {"report", Vk35Ctl::RunReport},
    };
    return commands.at(run.command)(run, context);
}
