#pragma once

#include "ctl/module/Commission.h"
#include "ctl/module/ConfigTransfer.h"

namespace Vk35Ctl::ExitCode {

inline constexpr int Done = 0;
inline constexpr int Differs = 1;  // a verification failed, a value was refused, configurations differ, or
                                   // the module holds a code it cannot hold
inline constexpr int Usage = 2;
inline constexpr int Communication = 3;
inline constexpr int Stopped = 130;  // a stop signal came first, as a shell reports Ctrl-C
// Stopped by a hang-up: the terminal or the connection it ran on went away.
inline constexpr int HungUp = 129;

}  // namespace Vk35Ctl::ExitCode

namespace Vk35Ctl {

// What an `apply` (or a `save`'s write-back) ends with: a silence before a stop, a stop before
// a refusal.
int ExitStatusOf(const ApplyReport& report);

// What one commissioned module ends with: its verdict, unless a silence failed it or its
// record could not be kept.
int ExitStatusOf(ModuleResult result, bool communicationFailed, bool recordKept);

// The worse of two statuses, the one the user must see to first: a stop over a silence over an
// unusable file over a failed check.
int WorseExitStatus(int a, int b);

}  // namespace Vk35Ctl
