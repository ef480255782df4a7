#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"
#include "ctl/line/PortLock.h"
#include "ctl/line/PosixRawLine.h"

#include <memory>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Vk35Ctl {

// True for an operand that names a module: COMn or a device server's URL.
bool NamesModule(const std::string& operand);

// The device behind a COMn operand, by the window's port map, or a device server's URL as the
// operand gives it; nothing, with the reason on the error stream, when the number names none.
std::optional<std::string> PortDevice(const std::string& portText, Context& context);

// Tells, on `err`, of each of `ports` whose "Ports" settings line names no usable device: such
// a number names no device at all, never another one. True when it told of one.
bool ToldOfRefusedPorts(const PortMap::PortTable& table, const std::vector<int>& ports, std::ostream& err);

// The devices of `ports` as the port map names them (a number it names none for is missing). The
// system's ports are listed only when the settings leave one of `ports` to them: the listing
// costs tens of milliseconds and thousands of file opens, and cannot move a mapped number.
QMap<int, QString> DevicesOf(const PortMap::PortTable& table, const std::vector<int>& ports);

// Tells, on `err`, of each URL among `operands` that cannot be read or whose host has no
// address, and of each of `ports` mapped to such a host; true when it told of one. A mistake
// in a name is the user's to mend, not a server that failed.
bool ToldOfUnusableServers(const PortMap::PortTable& table, const std::vector<std::string>& operands,
                           const std::vector<int>& ports, std::ostream& err);

// Tells, on `err`, when `run` asks station 0 through a Modbus TCP gateway, which may take unit
// 0 for a broadcast that no module answers; true when it told.
bool ToldOfGatewayBroadcast(const PortMap::PortTable& table, const Invocation& run, std::ostream& err);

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
