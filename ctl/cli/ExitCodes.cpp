/*
 * Turns an apply's report or a module's verdict into an exit status, and ranks statuses by their
 * place in BySeverity so that the worse of two wins.
 */
#include "ctl/cli/ExitCodes.h"

#include <algorithm>
#include <array>

namespace Vk35Ctl {

namespace {

// The statuses, the mildest first.
constexpr std::array<int, 5> BySeverity{ExitCode::Done, ExitCode::Differs, ExitCode::Usage, ExitCode::Communication,
                                        ExitCode::Stopped};

// A status this program never picks ranks above them all, so that it is never hidden.
std::size_t Severity(int status)
{
    // An unknown status gets BySeverity's size, one rank above Stopped.
    return static_cast<std::size_t>(std::find(BySeverity.begin(), BySeverity.end(), status) - BySeverity.begin());
}

}  // namespace

int ExitStatusOf(const ApplyReport& report)
{
    // A silence outranks a stop here, even though Stopped ranks higher in BySeverity.
    if (!report.silence.english.empty())
        return ExitCode::Communication;
    if (report.stopped)
        return ExitCode::Stopped;
    return report.failed.empty() ? ExitCode::Done : ExitCode::Differs;
}

int ExitStatusOf(ModuleResult result, bool communicationFailed, bool recordKept)
{
    switch (result) {
    case ModuleResult::Pass: return recordKept ? ExitCode::Done : ExitCode::Usage;
    case ModuleResult::Fail:
        if (communicationFailed)
            return ExitCode::Communication;
        return recordKept ? ExitCode::Differs : ExitCode::Usage;
    case ModuleResult::Stopped: break;
    }
    return ExitCode::Stopped;
}

int WorseExitStatus(int a, int b)
{
    // On equal rank the first status is kept.
    return Severity(a) >= Severity(b) ? a : b;
}

}  // namespace Vk35Ctl
