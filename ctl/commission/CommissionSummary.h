#pragma once

#include "ctl/module/Commission.h"

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Vk35Ctl {

// What a run of several modules did, for the lines at its end.
class CommissionSummary {
public:
    // A module that answered. `recorded`: its record and row were kept; one that was not
    // counts as not recorded whatever its checks said. `station` is what the module was
    // given, nothing when it was left as it was.
    void Add(ModuleResult result, bool recorded, std::uint16_t id, std::optional<int> station);
    // A station asked where nothing answered: no module, rather than a module that failed.
    void NotFound(int station);

    void Print(std::ostream& err) const;

private:
    int m_modules = 0;
    std::map<ModuleResult, int> m_counts;
    int m_notRecorded = 0;
    std::vector<int> m_notFound;
    std::vector<std::string> m_handedOut;
};

}  // namespace Vk35Ctl
