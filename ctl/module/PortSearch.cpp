#include "ctl/module/PortSearch.h"

#include "ctl/line/ModuleLink.h"
#include "protocol/RegisterMap.h"
#include "rtuline/LineTiming.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace Vk35Ctl {

namespace {

constexpr std::uint8_t AnyStation = 0;
constexpr double ProbeChars = 8;
constexpr int UnclearReplyTries = 4;
// A module drops a frame longer than any request it knows and waits only for the silence.
constexpr double LongestFrameChars = 256;

using Clock = std::chrono::steady_clock;

// The probes sent on one port, as a module at another rate may hear them. Such a module can
// take each byte sent faster for a character of its own, so a run of probes lasts, for it,
// as long as their characters at its rate; it hears a request only once that run has ended
// and a frame gap has passed. A search that goes down the rates waits for this before it
// speaks at a slower one, or a module at 300 or 600 baud hears its probe as part of the
// garbage before it.
class ProbesSent {
public:
    void Sent(Clock::time_point at) { m_sent.push_back(at); }

    // When a module at `line`'s rate hears a request as one again.
    Clock::time_point HeardOutAt(const Line& line) const
    {
        const RtuLine::Framing framing = FramingOf(line);
        const auto gap = std::chrono::duration_cast<Clock::duration>(RtuLine::FrameGap(framing));
        std::optional<Clock::time_point> runStart;
        Clock::time_point runEnd{};
        double chars = 0;
        for (const Clock::time_point at : m_sent) {
            if (runStart && at >= runEnd)
                runStart.reset();
            if (!runStart) {
                runStart = at;
                chars = 0;
            }
            chars += ProbeChars;
            const Clock::time_point heard =
                chars > LongestFrameChars
                    ? at
                    : *runStart + std::chrono::duration_cast<Clock::duration>(RtuLine::WireTime(framing, chars));
            // One gap more than the module needs: a probe's time is taken a little before it goes out.
            runEnd = std::max(at, heard) + gap * 2;
        }
        return runEnd;
    }

private:
    std::vector<Clock::time_point> m_sent;
};

struct PortResult {
    std::vector<FoundModule> modules;
    std::vector<std::string> notes;
};

// One register, asked again while the replies that come cannot be used: that says that
// something answers at this rate, and what a module made of the probes before may still be
// on its way. Each try waits for the line to fall quiet first.
std::optional<std::uint16_t> ReadThroughLeftovers(ModuleLink& link, std::uint16_t reg, ProbesSent& sent)
{
    std::optional<std::uint16_t> value;
    for (int attempt = 0; attempt < UnclearReplyTries && !value; ++attempt) {
        sent.Sent(Clock::now());
        value = link.ReadOne(reg);
        if (link.LastOutcome().failure == Failure::NoReply || link.LastOutcome().failure == Failure::PortLost)
            break;
    }
    return value;
}

// The module at a station, when a reply with a right CRC says there is one.
std::optional<FoundModule> Probe(ModuleLink& link, std::uint8_t asked, ProbesSent& sent,
                                 std::vector<std::string>& notes)
{
    link.SetStation(asked);
    const auto station = ReadThroughLeftovers(link, RegisterMap::Register::StationAddress, sent);
    if (!station) {
        if (link.LastOutcome().failure != Failure::NoReply)
            notes.push_back(link.LastError());
        return std::nullopt;
    }
    // The module's own station, unless it reports one it cannot hold.
    const auto own = static_cast<std::uint8_t>(*station >= 1 && *station <= 255 ? *station : asked);
    link.SetStation(own);
    const auto id = ReadThroughLeftovers(link, RegisterMap::Register::RandomId, sent);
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
    ProbesSent sent;
    for (const unsigned rate : plan.rates) {
        Line line = plan.line;
        line.baud = rate;
        std::this_thread::sleep_until(sent.HeardOutAt(line));
        // No tries of the link's own: the search asks again itself, so that every probe it
        // sends is counted in when a slower module hears a request again.
        ModuleLink link(master, {port, device, line, AnyStation}, {0, false});
        if (const std::string why = link.Open(); !why.empty()) {
            result.notes.push_back(why);
            return result;
        }
        for (const int station : stations)
            if (auto found = Probe(link, static_cast<std::uint8_t>(station), sent, result.notes))
                result.modules.push_back(*found);
        link.Close();
        if (!result.modules.empty())
            return result;
    }
    return result;
}

}  // namespace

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
