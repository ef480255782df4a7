#include "ctl/PortSearch.h"

#include "ctl/ModuleLink.h"
#include "protocol/RegisterMap.h"

#include <algorithm>
#include <charconv>
#include <thread>
#include <utility>

namespace Vk35Ctl {

namespace {

constexpr std::uint8_t AnyStation = 0;

struct PortResult {
    std::vector<FoundModule> modules;
    std::vector<std::string> notes;
};

// The module at a station, when a reply with a right CRC says there is one.
std::optional<FoundModule> Probe(ModuleLink& link, std::uint8_t asked, std::vector<std::string>& notes)
{
    link.SetStation(asked);
    const auto station = link.ReadOne(RegisterMap::Register::StationAddress);
    if (!station) {
        if (link.LastOutcome().failure != Failure::NoReply)
            notes.push_back(link.LastError());
        return std::nullopt;
    }
    // The module's own station, unless it reports one it cannot hold.
    const auto own = static_cast<std::uint8_t>(*station >= 1 && *station <= 255 ? *station : asked);
    link.SetStation(own);
    const auto id = link.ReadOne(RegisterMap::Register::RandomId);
    if (!id) {
        notes.push_back(link.LastError());
        return std::nullopt;
    }
    const ModuleAddress& address = link.Address();
    return FoundModule{address.port, address.device, address.line.baud, own, *id};
}

PortResult SearchPort(const SearchPlan& plan, int port, const std::string& device, ModbusMaster& master)
{
    PortResult result;
    std::vector<int> stations = plan.stations;
    if (stations.empty())
        stations.push_back(AnyStation);
    for (const unsigned rate : plan.rates) {
        Line line = plan.line;
        line.baud = rate;
        ModuleLink link(master, {port, device, line, AnyStation}, {DefaultRetries, false});
        if (const std::string why = link.Open(); !why.empty()) {
            result.notes.push_back(why);
            return result;
        }
        for (const int station : stations)
            if (auto found = Probe(link, static_cast<std::uint8_t>(station), result.notes))
                result.modules.push_back(*found);
        link.Close();
        if (!result.modules.empty())
            return result;
    }
    return result;
}

}  // namespace

std::vector<unsigned> ScanRates()
{
    constexpr unsigned FactoryRate = 9600;
    std::vector<unsigned> rates;
    for (const std::string_view text : RegisterMap::ModuleBaudRates) {
        unsigned rate = 0;
        std::from_chars(text.data(), text.data() + text.size(), rate);
        rates.push_back(rate);
    }
    std::sort(rates.begin(), rates.end(), [](unsigned a, unsigned b) {
        return std::pair(a != FactoryRate, b) < std::pair(b != FactoryRate, a);
    });
    return rates;
}

SearchResult SearchPorts(const SearchPlan& plan, const std::function<std::string(int)>& deviceOf,
                         const std::function<std::unique_ptr<ModbusMaster>()>& newMaster)
{
    struct Job {
        int port;
        std::string device;
        std::unique_ptr<ModbusMaster> master;
        PortResult result;
    };
    std::vector<Job> jobs;
    for (const int port : plan.ports)
        if (std::string device = deviceOf(port); !device.empty())
            jobs.push_back({port, std::move(device), newMaster(), {}});

    std::vector<std::thread> threads;
    for (Job& job : jobs)
        threads.emplace_back([&plan, &job] { job.result = SearchPort(plan, job.port, job.device, *job.master); });
    for (std::thread& thread : threads)
        thread.join();

    SearchResult result;
    for (Job& job : jobs) {
        result.modules.insert(result.modules.end(), job.result.modules.begin(), job.result.modules.end());
        result.notes.insert(result.notes.end(), job.result.notes.begin(), job.result.notes.end());
    }
    return result;
}

}  // namespace Vk35Ctl
