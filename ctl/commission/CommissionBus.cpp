/*
 * Commissions each listed station of a bus in turn, each through CommissionModule with its own
 * progress label and no shared-ID note. Every status is folded into one through WorseExitStatus. A
 * stop signal ends the list early, but the summary still prints.
 */
#include "ctl/commission/CommissionBus.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/StopSignals.h"
#include "ctl/commission/CommissionSummary.h"
#include "ctl/commission/ModuleCommissioning.h"
#include "ctl/commission/ModuleProgress.h"
#include "ctl/text/Tr.h"

namespace Vk35Ctl {

int RunBus(const CommissionSetup& setup, const std::vector<int>& stations, std::optional<int> renumber,
           Context& context)
{
    int status = ExitCode::Done;
    CommissionSummary summary;
    for (std::size_t i = 0; i < stations.size() && !StopRequested(); ++i) {
        ModuleAddress address = setup.port;
        address.station = static_cast<std::uint8_t>(stations[i]);
        std::optional<std::uint8_t> station;
        // With renumber, the i-th station becomes renumber + i, so renumber 20 makes the third
        // station 22; the sum is narrowed to std::uint8_t. Without renumber, the module keeps its
        // station.
        if (renumber)
            station = static_cast<std::uint8_t>(*renumber + static_cast<int>(i));
        ModuleProgress progress(context.err,
                                Tr("commission", "%1 station %2").arg(setup.portText).arg(stations[i]));
        status = WorseExitStatus(status, CommissionModule(address, station, std::nullopt, setup, progress, summary, context));
    }
    summary.Print(context.err);
    return status;
}

}  // namespace Vk35Ctl
