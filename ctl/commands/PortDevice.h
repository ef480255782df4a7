#pragma once

#include "ctl/commands/CommandLine.h"
#include "ctl/commands/Context.h"
#include "ctl/line/PortLock.h"
#include "ctl/line/PosixRawLine.h"

#include <memory>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Vk35Ctl {

// The device behind a COMn operand, by the window's port map; nothing, with the reason on
// the error stream, when the number names none.
std::optional<std::string> PortDevice(const std::string& portText, Context& context);

// Tells, on `err`, of each of `ports` whose "Ports" settings line names no usable device: such
// a number names no device at all, never another one. True when it told of one.
bool ToldOfRefusedPorts(const std::vector<int>& ports, std::ostream& err);

// Says, for each of `ports` mapped to a device server's URL, that vk35ctl does not reach it
// (the window does); true when it said anything.
bool ToldOfDeviceServers(const std::vector<int>& ports, std::ostream& err);

// Holds the lock the window and every vk35ctl take on a port, for as long as it lives; nothing,
// with the reason on the error stream, when another program holds the port.
std::unique_ptr<PortLock> LockPort(const std::string& portText, const std::string& device, Context& context);

// The port a command names, locked and opened byte by byte at the command's line: a serial
// device, or a device server's link.
struct OpenedRawPort {
    std::string device;
    std::unique_ptr<PortLock> lock;
    std::unique_ptr<RawLine> line;
};

// Nothing, with the reason on the error stream, when the port names no device, another
// program holds it or it will not open.
std::unique_ptr<OpenedRawPort> OpenRawPort(const Invocation& run, RawLine::Access access, Context& context);

}  // namespace Vk35Ctl
