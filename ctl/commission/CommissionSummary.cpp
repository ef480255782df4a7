#include "ctl/commission/CommissionSummary.h"

#include "ctl/text/Tr.h"

namespace Vk35Ctl {

void CommissionSummary::Add(ModuleResult result, std::uint16_t id, std::optional<int> station)
{
    ++m_counts[result];
    ++m_modules;
    if (station)
        m_handedOut.push_back(std::to_string(*station) + " (ID " + std::to_string(id) + ")");
}

void CommissionSummary::Print(std::ostream& err) const
{
    const auto count = [&](ModuleResult result) {
        const auto found = m_counts.find(result);
        return found == m_counts.end() ? 0 : found->second;
    };
    const int stopped = count(ModuleResult::Stopped);
    const int modules = static_cast<int>(m_modules);
    const TrText counts =
        Tr("commission", "summary: %n module(s), %1 passed, %2 failed", nullptr, modules)
            .arg(count(ModuleResult::Pass))
            .arg(count(ModuleResult::Fail));
    err << (stopped ? Tr("commission", "%1, %2 stopped").arg(counts.q()).arg(stopped) : counts) << "\n";
    std::string handedOut;
    for (std::size_t i = 0; i < m_handedOut.size(); ++i)
        handedOut += (i ? ", " : "") + m_handedOut[i];
    err << Tr("commission", "stations handed out: %1").arg(m_handedOut.empty() ? Tr("commission", "none").str() : handedOut)
        << "\n";
}

}  // namespace Vk35Ctl
