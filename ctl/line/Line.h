#pragma once

#include "rtuline/PortSettings.h"

namespace Vk35Ctl {

using Line = RtuLine::PortSettings;
using RtuLine::DescribeLine;
using RtuLine::FramingOf;

}  // namespace Vk35Ctl
