#pragma once

namespace Vk35Ctl {

// From the call on, the first SIGINT or SIGTERM only asks the program to stop at its next
// safe point; the second ends it at once, as if this had never been called.
void CatchStopSignals();

// True once a stop signal has come.
bool StopRequested();

}  // namespace Vk35Ctl
