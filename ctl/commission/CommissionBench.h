#pragma once

#include "ctl/cli/Context.h"
#include "ctl/commission/CommissionSetup.h"

namespace Vk35Ctl {

// On the bench: finds the module on the port at whatever rate it runs, hands it the next free
// station and commissions it; with --batch, module after module until the user ends. The
// exit status the worst of them earns.
int RunBench(const CommissionSetup& setup, Context& context);

}  // namespace Vk35Ctl
