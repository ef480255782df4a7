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

using Clock = std::chrono::steady_clock;

// The probes sent on one port, as a module at another rate may hear them. A module slower
// than the probe takes a start bit in it for a character of its own and cannot start another
// before that one has ended, so for it a burst of probes ends at most one of its characters
// after the burst's last byte; a faster one hears the burst end with its last byte. It hears
// a request only once the line has then been quiet for a frame gap of its own, and a probe
// sent before that is garbage to it that the quiet starts after. A search that goes down the
// rates waits for this before it speaks at a slower one, or a module at 300 or 600 baud hears
// its probe as part of the garbage before it.
class ProbesSent {
public:
    // `at` is taken before the master's drain, which may hold the probe back for a frame gap
    // at `line`'s rate.
    void Sent(Clock::time_point at, const Line& line)
    {
        const RtuLine::Framing framing = FramingOf(line);
        m_lastBytesBy.push_back(at + Duration(RtuLine::FrameGap(framing)) + Duration(RtuLine::WireTime(framing, ProbeChars)));
    }

    // When a module at `line`'s rate hears a request as one again.
    Clock::time_point HeardOutAt(const Line& line) const
    {
        const RtuLine::Framing framing = FramingOf(line);
        const auto gap = Duration(RtuLine::FrameGap(framing));
        const auto character = Duration(RtuLine::WireTime(framing, 1));
        Clock::time_point quietFrom{};
        for (const Clock::time_point lastByteBy : m_lastBytesBy)
            quietFrom = std::max(quietFrom, lastByteBy + character);
        return quietFrom + gap;
    }

private:
    template <typename D>
    static Clock::duration Duration(D duration)
    {
        return std::chrono::duration_cast<Clock::duration>(duration);
    }

    std::vector<Clock::time_point> m_lastBytesBy;  // the latest each probe may have ended
};

struct PortResult {
    std::vector<FoundModule> modules;
    std::vector<std::string> notes;
};

// Registers asked again while the replies that come cannot be used: that says that
// something answers at this rate, and what a module made of the probes before may still be
// on its way. Each try waits for the line to fall quiet first.
std::optional<std::vector<std::uint16_t>> ReadThroughLeftovers(ModuleLink& link, std::uint16_t first,
                                                               std::uint16_t count, ProbesSent& sent)
{
    std::optional<std::vector<std::uint16_t>> values;
    for (int attempt = 0; attempt < UnclearReplyTries && !values; ++attempt) {
        sent.Sent(Clock::now(), link.Address().line);
        values = link.Read(RegisterMap::Function::ReadHolding, first, count);
        const Failure failure = link.LastOutcome().failure;
        if (ModuleSilent(failure) || failure == Failure::PortLost || failure == Failure::Exception)
            break;
    }
    return values;
}

// The station and the ID in one read of the registers from one to the other; a module that
// refuses the run is asked for each on its own.
std::optional<std::pair<std::uint16_t, std::uint16_t>> StationAndId(ModuleLink& link, std::uint8_t asked,
                                                                    ProbesSent& sent)
{
    constexpr std::uint16_t First = RegisterMap::Register::StationAddress;
    constexpr std::uint16_t Id = RegisterMap::Register::RandomId;
    link.SetStation(asked);
    if (const auto run = ReadThroughLeftovers(link, First, Id - First + 1, sent))
        return std::pair{run->front(), run->back()};
    if (link.LastOutcome().failure != Failure::Exception)
        return std::nullopt;
    const auto station = ReadThroughLeftovers(link, First, 1, sent);
    if (!station)
        return std::nullopt;
    const auto id = ReadThroughLeftovers(link, Id, 1, sent);
    if (!id)
        return std::nullopt;
    return std::pair{station->front(), id->front()};
}

// The module at a station, when a reply with a right CRC says there is one.
std::optional<FoundModule> Probe(ModuleLink& link, std::uint8_t asked, ProbesSent& sent,
                                 std::vector<std::string>& notes)
{
    const auto found = StationAndId(link, asked, sent);
    if (!found) {
        if (!ModuleSilent(link.LastOutcome().failure))
            notes.push_back(link.LastError());
        return std::nullopt;
    }
    const auto [station, id] = *found;
    // The module's own station, unless it reports one it cannot hold.
    const auto own = static_cast<std::uint8_t>(station >= 1 && station <= 255 ? station : asked);
    const ModuleAddress& address = link.Address();
    return FoundModule{address.port, address.device, address.line.baud, own, id};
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
