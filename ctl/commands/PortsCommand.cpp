/*
 * Lists each COM number the port map gives a device, tab-separated, then tells of every refused
 * settings line. Any refused line makes the exit status Usage, though the listing is still
 * printed.
 */
#include "ctl/commands/Commands.h"
#include "ctl/cli/ExitCodes.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/text/Tr.h"
#include "serial/PortMap.h"

namespace Vk35Ctl {

int RunPorts(const Invocation&, Context& context)
{
    const QMap<int, QString> devices = context.ports.Devices();
    if (devices.isEmpty())
        context.out << Tr("ports", "No COM number names a device.") << "\n";
    for (auto port = devices.cbegin(); port != devices.cend(); ++port)
        context.out << "COM" << port.key() << "\t" << port.value().toStdString() << "\n";
    const QList<int> refused = context.ports.RefusedLines().keys();
    return ToldOfRefusedPorts(context.ports, {refused.begin(), refused.end()}, context.err) ? ExitCode::Usage
                                                                                             : ExitCode::Done;
}

}  // namespace Vk35Ctl
