#pragma once

#include "ctl/cli/Context.h"
#include "ctl/commission/CommissionSetup.h"

#include <optional>
#include <vector>

namespace Vk35Ctl {

// On a bus: commissions each of `stations` in turn at the setup's line, renumbered from
// `renumber` when given; the exit status the worst of them earns.
int RunBus(const CommissionSetup& setup, const std::vector<int>& stations, std::optional<int> renumber,
           Context& context);

}  // namespace Vk35Ctl
