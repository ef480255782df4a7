#include "ctl/CommandTable.h"
#include "ctl/cli/LanguageOption.h"
#include "ctl/commands/Dispatch.h"
#include "ctl/text/TerminalText.h"

#include <QCoreApplication>

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The window's settings name the devices behind the COM numbers; sharing them makes
    // COM5 the same device in both programs.
    QCoreApplication::setApplicationName(QStringLiteral("vk35tool"));
    Vk35Ctl::TerminalText terminal(std::cout, std::cerr);
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (const int refused = Vk35Ctl::ChooseLanguage(args, terminal.Err()))
        return refused;
    return Vk35Ctl::RunCommandLine(Vk35Ctl::Vk35CtlCommands(), args,
                                   {terminal.Shown(), terminal.Machine(), terminal.Err()});
}
