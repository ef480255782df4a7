#pragma once

#include "ctl/bus/Doctor.h"
#include "ctl/line/RawLine.h"

#include <string>

namespace Vk35Ctl {

// Listens on an open port for a quiet line before anything is sent. Empty `failure` unless
// the port failed.
Traffic ListenFirst(RawLine& port, std::string& failure);

}  // namespace Vk35Ctl
