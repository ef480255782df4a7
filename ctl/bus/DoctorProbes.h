#pragma once

#include "ctl/bus/Doctor.h"
#include "ctl/line/RawLine.h"

namespace Vk35Ctl {

// Listens first, then runs the probes on an open port, which it may re-open at other settings.
DoctorReport Examine(RawLine& port, const DoctorPlan& plan);

}  // namespace Vk35Ctl
