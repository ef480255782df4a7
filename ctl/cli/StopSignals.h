#pragma once

namespace Vk35Ctl {

// From the call on, the first SIGINT, SIGTERM or SIGHUP only asks the program to stop at its
// next safe point; a second SIGINT or SIGTERM ends it at once, as if this had never been
// called. A SIGHUP ignored when the program started (under nohup) stays ignored.
void CatchStopSignals();

// From the call on, output that can no longer be written (a closed pipe, a terminal gone) is
// a failed write, never the end of the program: a module is not left half-written for want
// of someone to read about it.
void OutlastLostOutput();

// True once a stop signal has come.
bool StopRequested();

// `status` as the program ends with it: a run that was stopped tells by which signal, as a
// shell would (129 for a hang-up); any other status as it is.
int StatusOfStop(int status);

}  // namespace Vk35Ctl
