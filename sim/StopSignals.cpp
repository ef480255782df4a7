#include "sim/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <system_error>

namespace Vk35Sim {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int)
{
    stopRequested = 1;
}

}  // namespace

StopSignals::StopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &stopSignals, &m_waitMask) != 0)
        throw std::system_error(errno, std::generic_category(), "sigprocmask");
    sigdelset(&m_waitMask, SIGINT);
    sigdelset(&m_waitMask, SIGTERM);

    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "sigaction");
}

bool StopSignals::Requested() const
{
    return stopRequested != 0;
}

}  // namespace Vk35Sim
