#include "ctl/commands/StopSignals.h"

#include <csignal>

#include <signal.h>

namespace Vk35Ctl {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int)
{
    stopRequested = 1;
    // Either signal a second time, or the other one, ends the program at once.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGINT, &fallback, nullptr);
    sigaction(SIGTERM, &fallback, nullptr);
}

}  // namespace

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    // Both held back while the handler runs, so one that comes meanwhile meets the default.
    // No SA_RESTART: a wait for the user's Enter or for the line ends at once, and the
    // command looks at StopRequested; the master library waits again by itself.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested()
{
    return stopRequested != 0;
}

}  // namespace Vk35Ctl
