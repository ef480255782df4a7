#include "ctl/module/ServerScan.h"

#include "rtuline/Endpoint.h"

#include <algorithm>
#include <thread>

namespace Vk35Ctl {

namespace {

constexpr int FirstUnit = 1;
constexpr int LastUnit = 247;

enum class Kind { Serial, RtuOverTcp, ModbusTcp };

Kind KindOf(const QString& device)
{
    const auto server = RtuLine::ParseEndpoint(device.toStdString());
    if (!server.endpoint)
        return Kind::Serial;
    return server.endpoint->transport == RtuLine::Transport::ModbusTcp ? Kind::ModbusTcp : Kind::RtuOverTcp;
}

}  // namespace

SearchResult SearchPortsAndServers(const SearchPlan& plan, unsigned serverBaud, const QMap<int, QString>& devices,
                                   const std::function<std::unique_ptr<ModbusMaster>()>& newMaster)
{
    SearchPlan serial = plan;
    SearchPlan transparent = plan;
    SearchPlan gateway = plan;
    serial.ports.clear();
    transparent.ports.clear();
    gateway.ports.clear();
    for (const int port : plan.ports) {
        if (!devices.contains(port))
            continue;
        switch (KindOf(devices.value(port))) {
        case Kind::Serial: serial.ports.push_back(port); break;
        case Kind::RtuOverTcp: transparent.ports.push_back(port); break;
        case Kind::ModbusTcp: gateway.ports.push_back(port); break;
        }
    }
    transparent.rates = gateway.rates = {serverBaud};
    if (plan.stations.empty())
        for (int unit = FirstUnit; unit <= LastUnit; ++unit)
            gateway.stations.push_back(unit);

    const auto deviceOf = [&devices](int port) { return devices.value(port).toStdString(); };
    SearchResult found[3];
    std::vector<std::thread> searches;
    const SearchPlan* plans[3] = {&serial, &transparent, &gateway};
    for (int i = 0; i < 3; ++i)
        if (!plans[i]->ports.empty())
            searches.emplace_back([&, i] { found[i] = SearchPorts(*plans[i], deviceOf, newMaster); });
    for (std::thread& search : searches)
        search.join();

    SearchResult result;
    for (const SearchResult& part : found) {
        result.modules.insert(result.modules.end(), part.modules.begin(), part.modules.end());
        result.notes.insert(result.notes.end(), part.notes.begin(), part.notes.end());
    }
    std::stable_sort(result.modules.begin(), result.modules.end(),
                     [](const FoundModule& a, const FoundModule& b) { return a.port < b.port; });
    return result;
}

}  // namespace Vk35Ctl
