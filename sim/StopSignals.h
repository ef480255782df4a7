#pragma once

#include <signal.h>

namespace Vk35Sim {

// SIGINT and SIGTERM ask the program to end cleanly. They are held back except while the
// program waits (WaitMask is the mask to wait with), so a request to stop is never lost
// between a check and the wait that follows it.
class StopSignals {
public:
    StopSignals();

    bool Requested() const;
    const sigset_t& WaitMask() const { return m_waitMask; }

private:
    sigset_t m_waitMask;
};

}  // namespace Vk35Sim
