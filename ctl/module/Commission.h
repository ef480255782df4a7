#pragma once

#include "ctl/module/ConfigTransfer.h"
#include "ctl/module/Expectations.h"
#include "ctl/module/ModuleConfig.h"
#include "ctl/line/ModuleLink.h"
#include "ctl/module/Sampling.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

struct CommissionRequest {
    ModuleConfig wanted;  // the template with the station this module is to get
    int samples = 10;
    Expectations expectations{};
};

struct CommissionProgress {
    std::function<void(const std::string& step, const std::string& text)> step;
    std::function<void(int taken, int of)> sample;
};

enum class ModuleResult { Pass, Fail, Stopped };

// One thing that kept a module from passing, told in parts for the console.
struct Reason {
    bool communication = false;  // the line or the module's silence, not a check that failed
    std::string id;              // stable for scripts: "recover.not_heard", "prove.status"...
    std::string step;            // "read", "apply", "recover", "confirm", "sample" or "prove"
    std::string what;            // the register or channel, what was asked and what came back
    std::string next;            // the next thing to try
    std::string shownWhat;       // what and next in the run's language, for a person
    std::string shownNext;

    // "what: next" in English, as the record's problems hold it
    std::string Text() const;
    std::string ShownText() const;
};

// A write whose echo and read-back were both lost: the module holds the old value or this one.
struct UnknownWrite {
    std::string field;  // "CH3 upper_limit_tenths"
    std::uint16_t reg = 0;
    std::uint16_t asked = 0;  // the register value written
};

// What happened to one module, all of it for its record.
struct CommissionOutcome {
    ModuleAddress foundAt;
    // Where it answered last; where it was sent, when it is not heard after its restart.
    ModuleAddress endedAt;
    std::optional<ModuleConfig> before;
    std::optional<ModuleConfig> after;  // read back from this module at the end, never copied from the template
    std::vector<std::string> written;
    std::vector<UnknownWrite> unknown;
    std::vector<std::string> problems;  // anything besides the channels that keeps it from passing
    std::vector<std::string> problemIds;  // each problem's Reason id
    std::vector<Reason> reasons;        // the problems, then each failed channel
    ChannelReadings readings;
    std::array<ChannelProof, RegisterMap::ChannelCount> proofs{};
    bool stopped = false;
    int retries = 0;  // exchanges tried again, on a line that lost or garbled a reply
    int echoes = 0;   // copies of a request an adapter handed back, taken off before the reply

    ModuleResult Result() const;
    // A failure for want of an answer, rather than of a check: the line is to blame until
    // shown otherwise.
    bool CommunicationFailed() const;
    std::vector<int> FailedChannels() const;  // 1 to 8
};

// Brings the module behind `link` to the request: reads what it holds, writes what differs
// (as apply does), looks for it where it may answer when it does not after the restart,
// reads the configuration back and samples every channel. `stop` is asked between steps.
CommissionOutcome Commission(ModuleLink& link, const CommissionRequest& request, const CommissionProgress& progress,
                             const std::function<bool()>& stop);

}  // namespace Vk35Ctl
