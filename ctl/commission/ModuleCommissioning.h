#pragma once

#include "ctl/cli/Context.h"
#include "ctl/commission/CommissionSetup.h"
#include "ctl/commission/CommissionSummary.h"
#include "ctl/commission/ModuleProgress.h"
#include "ctl/files/Record.h"

#include <cstdint>
#include <optional>

namespace Vk35Ctl {

// Commissions the module at `address` into the template, as `station` (its own when nothing),
// keeps its record, with `sharedId` when its ID held a station before, and prints its result;
// the exit status it earns.
int CommissionModule(const ModuleAddress& address, std::optional<std::uint8_t> station,
                     const std::optional<SharedId>& sharedId, const CommissionSetup& setup, ModuleProgress& progress,
                     CommissionSummary& summary, Context& context);

}  // namespace Vk35Ctl
