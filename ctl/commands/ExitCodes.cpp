#include "ctl/commands/ExitCodes.h"

namespace Vk35Ctl {

int ExitStatusOf(const ApplyReport& report)
{
    if (!report.silence.empty())
        return ExitCode::Communication;
    if (report.stopped)
        return ExitCode::Stopped;
    return report.failed.empty() ? ExitCode::Done : ExitCode::Differs;
}

}  // namespace Vk35Ctl
