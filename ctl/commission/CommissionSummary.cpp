/*
 * Tallies a run's modules for the lines at its end. Add counts an answered module under its result
 * when its record was kept, or as not recorded otherwise, and notes any station it was given.
 * NotFound collects the stations where nothing answered. Print writes one line of counts and one
 * of the stations handed out.
 */
#include "ctl/commission/CommissionSummary.h"

#include "ctl/text/Tr.h"

namespace Vk35Ctl {

namespace {

std::string Joined(const std::vector<std::string>& parts)
{
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i)
        joined += (i ? ", " : "") + parts[i];
    return joined;
}

}  // namespace

void CommissionSummary::Add(ModuleResult result, bool recorded, std::uint16_t id, std::optional<int> station)
{
    // An unrecorded module is not counted under its result, so it never shows as passed.
    if (recorded)
        ++m_counts[result];
    else
        ++m_notRecorded;
    // Every module counts toward the total, whether recorded or not.
    ++m_modules;
    if (station)
        m_handedOut.push_back(std::to_string(*station) + " (ID " + std::to_string(id) + ")");
}

void CommissionSummary::NotFound(int station)
{
    m_notFound.push_back(station);
}

void CommissionSummary::Print(std::ostream& err) const
{
    const auto count = [&](ModuleResult result) {
        const auto found = m_counts.find(result);
        return found == m_counts.end() ? 0 : found->second;
    };
    QString counts = Tr("commission", "summary: %n module(s), %1 passed, %2 failed", nullptr, m_modules)
                         .arg(count(ModuleResult::Pass))
                         .arg(count(ModuleResult::Fail))
                         .q();
    // Stopped and not-recorded counts are added only when non-zero, e.g. "summary: 3 modules, 1
    // passed, 1 failed, 1 stopped".
    if (const int stopped = count(ModuleResult::Stopped))
        counts = Tr("commission", "%1, %2 stopped").arg(counts).arg(stopped).q();
    if (m_notRecorded)
        counts = Tr("commission", "%1, %2 not recorded").arg(counts).arg(m_notRecorded).q();
    if (!m_notFound.empty()) {
        std::vector<std::string> stations;
        for (const int station : m_notFound)
            stations.push_back(std::to_string(station));
        // The number of silent stations picks the plural form for %n.
        const int silent = static_cast<int>(m_notFound.size());
        counts = Tr("commission", "%1; no module answered at %n station(s): %2", nullptr, silent)
                     .arg(counts)
                     .arg(Joined(stations))
                     .q();
    }
    err << counts.toStdString() << "\n"
        << Tr("commission", "stations handed out: %1")
               .arg(m_handedOut.empty() ? Tr("commission", "none").str() : Joined(m_handedOut))
        << "\n";
}

}  // namespace Vk35Ctl
