/*
 * Loads a configuration file for a command that writes it to a module. A file that cannot be read
 * becomes a usage error; a file holding refused values becomes the refusal status, after each
 * reason is told.
 */
#include "ctl/commands/ConfigToWrite.h"

#include "ctl/files/ConfigFile.h"
#include "ctl/text/Tr.h"

namespace Vk35Ctl {

ConfigToWrite LoadConfigToWrite(const std::string& path, std::ostream& err)
{
    LoadedConfig loaded = LoadConfig(QString::fromStdString(path));
    if (!loaded.config) {
        err << "vk35ctl: " << loaded.error << "\n";
        return {std::nullopt, ExitCode::Usage};
    }
    // This check is reached only once the file was read as a configuration, so a usage error
    // always wins over refusals.
    if (!loaded.refusals.empty())
        return {std::nullopt, TellRefused(loaded.refusals, err)};
    return {std::move(loaded.config), ExitCode::Done};
}

int TellRefused(const std::vector<std::string>& refusals, std::ostream& err)
{
    for (const std::string& refusal : refusals)
        err << "vk35ctl: " << Tr("config", "refused %1").arg(refusal) << "\n";
    err << "vk35ctl: " << Tr("config", "nothing written") << "\n";
    return ExitCode::Differs;
}

}  // namespace Vk35Ctl
