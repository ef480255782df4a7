/*
 * Tallies module results across a commissioning run and prints a two-line summary on the error
 * stream.
 */
#include "ctl/commands/CommissionSummary.h"

namespace Vk35Ctl {

void CommissionSummary::Add(ModuleResult result, std::uint16_t id, std::optional<int> station)
{
    ++m_counts[result];
    ++m_modules;
    // Only modules given a station are listed, in the form "3 (ID 17)".
    if (station)
        m_handedOut.push_back(std::to_string(*station) + " (ID " + std::to_string(id) + ")");
}

void CommissionSummary::Print(std::ostream& err) const
{
    const auto count = [&](ModuleResult result) {
        const auto found = m_counts.find(result);
        return found == m_counts.end() ? 0 : found->second;
    };
    err << "summary: " << m_modules << (m_modules == 1 ? " module, " : " modules, ") << count(ModuleResult::Pass)
        << " passed, " << count(ModuleResult::Fail) << " failed";
    // Stopped modules appear only when there are some. For example, two modules where one passed
    // at station 3 with ID 17 print "2 modules, 1 passed, 0 failed" and then "3 (ID 17)".
    if (const int stopped = count(ModuleResult::Stopped))
        err << ", " << stopped << " stopped";
    err << "\nstations handed out: ";
    for (std::size_t i = 0; i < m_handedOut.size(); ++i)
        err << (i ? ", " : "") << m_handedOut[i];
    err << (m_handedOut.empty() ? "none\n" : "\n");
}

}  // namespace Vk35Ctl
