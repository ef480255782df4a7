/*
 * Searches COM numbers and device servers for modules and prints what it finds as a table or as
 * JSON. It builds a SearchPlan from the options, with COM1 to COM16 and the line's search order of
 * rates as defaults. It then tells of refused or unreachable settings, resolves the numbers to
 * devices and takes each port's lock. Everything still mapped is handed to SearchPortsAndServers.
 */
#include "ctl/commands/Commands.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/line/PortLock.h"
#include "ctl/module/PortSearch.h"
#include "ctl/module/ServerScan.h"
#include "ctl/text/Tr.h"
#include "protocol/ModuleLine.h"
#include "serial/PortMap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace Vk35Ctl {

namespace {

constexpr int LastDefaultPort = 16;

std::vector<int> DefaultPorts()
{
    std::vector<int> ports;
    for (int port = 1; port <= LastDefaultPort; ++port)
        ports.push_back(port);
    return ports;
}

void PrintJson(const std::vector<FoundModule>& modules, std::ostream& out)
{
    QJsonArray list;
    for (const FoundModule& module : modules)
        list.append(QJsonObject{{"port", QStringLiteral("COM%1").arg(module.port)},
                                {"device", QString::fromStdString(module.device)},
                                {"baud", static_cast<int>(module.baud)},
                                {"station", module.station},
                                {"id", module.id}});
    out << QJsonDocument(list).toJson(QJsonDocument::Indented).toStdString();
}

void PrintTable(const std::vector<FoundModule>& modules, std::ostream& out)
{
    if (modules.empty()) {
        out << Tr("scan", "no module found") << "\n";
        return;
    }
    out << Tr("scan", "PORT\tDEVICE\tBAUD\tSTATION\tID") << "\n";
    for (const FoundModule& module : modules)
        out << "COM" << module.port << "\t" << module.device << "\t" << module.baud << "\t" << int{module.station}
            << "\t" << module.id << "\n";
}

}  // namespace

int RunScan(const Invocation& run, Context& context)
{
    SearchPlan plan;
    plan.ports = run.Value(Ports).value_or(DefaultPorts());
    plan.rates = run.Value(Rates).value_or(ModuleLine::SearchOrder());
    plan.stations = run.Value(Addresses).value_or(std::vector<int>());
    plan.line = run.line;
    // A refused line's number is not searched, and the settings still want mending.
    const bool refused = ToldOfRefusedPorts(context.ports, plan.ports, context.err)
                         || ToldOfUnusableServers(context.ports, {}, plan.ports, context.err);

    // A port another program holds is left to it: a search there would garble its exchanges.
    QMap<int, QString> devices = DevicesOf(context.ports, plan.ports);
    // The locks stay in this vector until the function returns, so every port taken stays locked
    // through the search and the printing.
    std::vector<std::unique_ptr<PortLock>> locks;
    for (const int port : plan.ports) {
        // A number with no device is simply left out of the search.
        if (!devices.contains(port)) {
            devices.remove(port);
            continue;
        }
        locks.push_back(std::make_unique<PortLock>(devices.value(port).toStdString()));
        if (const std::string why = locks.back()->Take(); !why.empty()) {
            context.err << "vk35ctl: COM" << port << " (" << devices.value(port).toStdString() << ") " << why
                        << "\n";
            // Only numbers still in `devices` are searched; a port whose lock failed is dropped
            // here.
            devices.remove(port);
        }
    }
    const SearchResult result = SearchPortsAndServers(plan, run.line.baud, devices, context.newMaster);
    for (const std::string& note : result.notes)
        context.err << "vk35ctl: " << note << "\n";
    if (run.Has(Json))
        PrintJson(result.modules, context.out);
    else
        PrintTable(result.modules, context.out);
    // Refused settings take precedence over the search: the status is Usage even when modules were
    // found. With none found and nothing refused, it is Communication.
    if (refused)
        return ExitCode::Usage;
    return result.modules.empty() ? ExitCode::Communication : ExitCode::Done;
}

}  // namespace Vk35Ctl
