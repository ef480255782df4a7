/*
 * Reads one answer to the prompt. End of input or a stop request prints a newline to close the
 * prompt line and ends. Otherwise only exactly q or Q ends, and any other line, even an empty one,
 * goes on.
 */
#include "ctl/commission/NextModulePrompt.h"

#include "ctl/cli/StopSignals.h"
#include "ctl/text/Tr.h"

#include <string>

namespace Vk35Ctl {

bool NextModuleWanted(std::istream& in, std::ostream& err)
{
    err << Tr("commission", "connect the next module, Enter to go on, q to end: ") << std::flush;
    std::string answer;
    if (!std::getline(in, answer) || StopRequested()) {
        err << "\n";
        return false;
    }
    return answer != "q" && answer != "Q";
}

}  // namespace Vk35Ctl
