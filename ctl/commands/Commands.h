#pragma once

#include "ctl/commands/CommandLine.h"
#include "ctl/line/ModbusMaster.h"

#include <functional>
#include <memory>
#include <ostream>

namespace Vk35Ctl {

// What every command is given: a way to make masters (a search needs one for each port),
// where to write, and how often a failed exchange with a module is tried again.
struct Context {
    std::function<std::unique_ptr<ModbusMaster>()> newMaster;
    std::ostream& out;
    std::ostream& err;
    int retries = DefaultRetries;
};

// Each returns the program's exit status.
int RunPorts(const Invocation& run, Context& context);
int RunScan(const Invocation& run, Context& context);
int RunRead(const Invocation& run, Context& context);
int RunSave(const Invocation& run, Context& context);
int RunApply(const Invocation& run, Context& context);
int RunDiff(const Invocation& run, Context& context);
int RunWatch(const Invocation& run, Context& context);
int RunCommission(const Invocation& run, Context& context);
int RunReport(const Invocation& run, Context& context);
int RunDoctor(const Invocation& run, Context& context);
int RunListen(const Invocation& run, Context& context);

}  // namespace Vk35Ctl
