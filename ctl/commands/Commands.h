#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Context.h"

namespace Vk35Ctl {

// The commands, in the order of the program's help; each returns the program's exit status.

// The COM numbers and the device behind each.
int RunPorts(const Invocation& run, Context& context);

// Finds modules on many ports at once.
int RunScan(const Invocation& run, Context& context);

// A module's values, AD values or configuration as a table.
int RunRead(const Invocation& run, Context& context);

// A module's configuration to a file, a file's to a module, and two compared.
int RunSave(const Invocation& run, Context& context);
int RunApply(const Invocation& run, Context& context);
int RunDiff(const Invocation& run, Context& context);

// A module's channels read again and again.
int RunWatch(const Invocation& run, Context& context);

// Why a line or a module misbehaves.
int RunDoctor(const Invocation& run, Context& context);

// Another master's traffic, in the module's terms.
int RunListen(const Invocation& run, Context& context);

// Modules brought into service from a template, each recorded.
int RunCommission(const Invocation& run, Context& context);

// The commissioning records as one HTML page.
int RunReport(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
