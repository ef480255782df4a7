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
    // `station` is what the module was given, nothing when it was left as it was.
    void Add(ModuleResult result, std::uint16_t id, std::optional<int> station);

    void Print(std::ostream& err) const;

private:
    int m_modules = 0;
    std::map<ModuleResult, int> m_counts;
    std::vector<std::string> m_handedOut;
};

}  // namespace Vk35Ctl
