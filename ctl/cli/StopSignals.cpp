#include "ctl/cli/StopSignals.h"

#include "ctl/cli/ExitCodes.h"

#include <csignal>

#include <signal.h>

namespace Vk35Ctl {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

// A person who signals again means it; a hang-up comes twice of itself (from the terminal
// and from the shell that loses it), and nobody is left to be impatient.
constexpr int ImpatientSignals[] = {SIGINT, SIGTERM};

extern "C" void RequestStop(int signal)
{
    if (stopSignal == 0)
        stopSignal = signal;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (const int impatient : ImpatientSignals)
        sigaction(impatient, &fallback, nullptr);
}

bool IgnoredSinceStart(int signal)
{
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    // All held back while the handler runs, so a Ctrl-C or SIGTERM that comes meanwhile meets
    // the default.
    // No SA_RESTART: a wait for the user's Enter or for the line ends at once, and the
    // command looks at StopRequested; the master library waits again by itself.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    if (!IgnoredSinceStart(SIGHUP))
        sigaction(SIGHUP, &action, nullptr);
}

void OutlastLostOutput()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool StopRequested()
{
    return stopSignal != 0;
}

int StatusOfStop(int status)
{
    return status == ExitCode::Stopped && stopSignal == SIGHUP ? ExitCode::HungUp : status;
}

}  // namespace Vk35Ctl
