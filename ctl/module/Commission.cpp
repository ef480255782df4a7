#include "ctl/module/Commission.h"

#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"

#include <algorithm>
#include <map>

namespace Vk35Ctl {

namespace {

// Each place gets a few tries: a module may still be starting.
constexpr int RecoveryAttempts = 2;
constexpr Line ResetDefaultLine{ModuleLine::FactoryLine.baud, ModuleLine::FactoryLine.stopBits,
                                ModuleLine::FactoryLine.parity};
constexpr std::uint8_t ResetDefaultStation = ModuleLine::FactoryLine.station;

bool SameAddress(const ModuleAddress& a, const ModuleAddress& b)
{
    return a.line.baud == b.line.baud && a.line.stopBits == b.line.stopBits && a.line.parity == b.line.parity
           && a.station == b.station;
}

std::string Where(const Line& line, std::uint8_t station)
{
    return DescribeLine(line) + ", station " + std::to_string(station);
}

// What to try when a module does not answer as it should.
std::string LineAdvice(const ModuleAddress& address)
{
    return "check the wiring and power, then let vk35ctl doctor COM" + std::to_string(address.port)
           + " look at the line; for a slow adapter raise --timeout-margin";
}

void AddProblem(CommissionOutcome& outcome, Reason reason, const CommissionProgress& progress)
{
    outcome.problems.push_back(reason.Text());
    progress.step(reason.step, outcome.problems.back());
    outcome.reasons.push_back(std::move(reason));
}

// The random ID of the module that answers at these settings, if one does.
std::optional<std::uint16_t> IdAt(ModuleLink& link, const Line& line, std::uint8_t station)
{
    if (!link.Reopen(line, station).empty())
        return std::nullopt;
    for (int attempt = 0; attempt < RecoveryAttempts; ++attempt)
        if (const auto id = link.ReadOne(RegisterMap::Register::RandomId))
            return id;
    return std::nullopt;
}

std::string AnotherModule(const std::string& place, const Line& line, std::uint8_t station, std::uint16_t id)
{
    return "another module answers at " + place + " " + Where(line, station) + " (ID " + std::to_string(id) + ")";
}

std::string IdText(const std::optional<std::uint16_t>& id)
{
    return id ? std::to_string(*id) : std::string("not read");
}

enum class Found { AtNewSettings, Elsewhere, Nowhere };

// After a restart the module was not heard at its new settings: where it answers now. A
// module that answers is this one only when it gives the ID read at the start; any other is
// named and left alone. When this one is not at the new settings, a problem says where it
// is and what to do.
Found Recover(ModuleLink& link, const ModuleAddress& old, CommissionOutcome& outcome, const CommissionProgress& progress)
{
    const ModuleAddress sent = link.Address();
    const std::optional<std::uint16_t> ours = outcome.before->id;
    progress.step("recover", "no answer after the restart at " + Where(sent.line, sent.station) + "; looking for it");
    struct Place {
        const char* name;
        Line line;
        std::uint8_t station;
        std::string advice;
    };
    const Place places[] = {
        {"the new settings", sent.line, sent.station, {}},
        {"its old settings", old.line, old.station,
         "it did not restart and holds the new settings for its next start: switch its power off and on, then "
         "run commission again to confirm them"},
        {"its reset defaults", ResetDefaultLine, ResetDefaultStation,
         "it went back to the factory settings: run commission again"},
    };
    std::vector<ModuleAddress> tried;
    std::string others;  // "; another module answers at …" for each
    for (const Place& place : places) {
        ModuleAddress here = sent;
        here.line = place.line;
        here.station = place.station;
        if (std::any_of(tried.begin(), tried.end(), [&](const ModuleAddress& a) { return SameAddress(a, here); }))
            continue;
        tried.push_back(here);
        const std::optional<std::uint16_t> id = IdAt(link, place.line, place.station);
        if (!id)
            continue;
        if (id != ours) {
            const std::string other = AnotherModule(place.name, place.line, place.station, *id);
            progress.step("recover", other + ", not this one (ID " + IdText(ours) + ")");
            others += "; " + other;
            continue;
        }
        if (&place == &places[0]) {
            progress.step("recover", "it answers at the new settings after all");
            return Found::AtNewSettings;
        }
        AddProblem(outcome,
                   {false, "recover",
                    "no answer at the new settings " + Where(sent.line, sent.station)
                        + " after the restart; the module answers at " + place.name + " "
                        + Where(place.line, place.station) + others,
                    place.advice},
                   progress);
        return Found::Elsewhere;
    }
    link.Close();
    AddProblem(outcome,
               {true, "recover",
                "no answer from ID " + IdText(ours)
                    + " after the restart at the new settings " + Where(sent.line, sent.station) + ", at the old "
                    + Where(old.line, old.station) + " or at the reset defaults "
                    + Where(ResetDefaultLine, ResetDefaultStation) + others,
                "check its power and wiring, then find it with vk35ctl scan"},
               progress);
    return Found::Nowhere;
}

// `confirmed`: what the module gave at its new settings right after its restart, not asked again.
void Confirm(BlockReader& reader, const ModuleConfig& wanted, const std::map<std::uint16_t, std::uint16_t>& confirmed,
             CommissionOutcome& outcome, const CommissionProgress& progress)
{
    ModuleLink& link = reader.Link();
    outcome.after = ReadConfig(reader, confirmed);
    if (!outcome.after) {
        AddProblem(outcome,
                   {true, "confirm", "the configuration could not be read back: " + link.LastError(),
                    LineAdvice(link.Address())},
                   progress);
        return;
    }
    if (outcome.after->id != outcome.before->id) {
        const std::uint16_t other = outcome.after->id.value_or(0);
        outcome.after.reset();
        AddProblem(outcome,
                   {true, "confirm",
                    AnotherModule("the new settings", link.Address().line, link.Address().station, other)
                        + ", not this one (ID " + IdText(outcome.before->id) + ")",
                    "give each module on the line a station of its own, then find this one with vk35ctl scan"},
                   progress);
        return;
    }
    const std::vector<Difference> differences = Differences(wanted, *outcome.after);
    for (const Difference& difference : differences)
        AddProblem(outcome,
                   {false, "confirm", "reads back other than the template: " + DifferenceText(difference),
                    "run commission again; a module that keeps doing so does not keep its settings"},
                   progress);
    if (differences.empty())
        progress.step("confirm", "configuration read back as the template holds it");
}

// What to look at when a channel's check fails.
std::string ChannelAdvice(const Check& check, int channel)
{
    const std::string ch = "CH" + std::to_string(channel + 1);
    if (check.what == "status")
        return "check the sensor on " + ch + " and its wiring";
    if (check.what == "range")
        return "check the sensor on " + ch + ", or the template's limits for it";
    return "check the reference applied to " + ch + " and the channel's calibration";
}

void Prove(ModuleLink& link, const CommissionRequest& request, CommissionOutcome& outcome,
           const CommissionProgress& progress, const std::function<bool()>& stop)
{
    const auto readings = TakeSamples(link, *outcome.after, request.samples, [&](int taken) {
        progress.sample(taken, request.samples);
        return !stop();
    });
    if (!readings) {
        AddProblem(outcome, {true, "sample", "sampling: " + link.LastError(), LineAdvice(link.Address())}, progress);
        return;
    }
    if (stop()) {
        outcome.stopped = true;
        return;
    }
    outcome.readings = *readings;
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
        const ChannelSettings settings = SettingsOf(*outcome.after, ch);
        outcome.proofs[ch] = ProveChannel(outcome.readings[ch], settings.enabled, settings.lower, settings.upper,
                                          request.expectations[ch]);
        // The first check that fails tells what to look at; the record holds them all.
        const auto& checks = outcome.proofs[ch].checks;
        const auto failed = std::find_if(checks.begin(), checks.end(), [](const Check& c) { return !c.passed; });
        if (failed != checks.end())
            outcome.reasons.push_back({false, "prove", "CH" + std::to_string(ch + 1) + " " + failed->what + ": "
                                                           + failed->detail,
                                       ChannelAdvice(*failed, ch)});
    }
}

}  // namespace

std::string Reason::Text() const
{
    return what + ": " + next;
}

ModuleResult CommissionOutcome::Result() const
{
    if (stopped)
        return ModuleResult::Stopped;
    if (!problems.empty() || !after || !FailedChannels().empty() || readings.front().empty())
        return ModuleResult::Fail;
    return ModuleResult::Pass;
}

bool CommissionOutcome::CommunicationFailed() const
{
    return std::any_of(reasons.begin(), reasons.end(), [](const Reason& reason) { return reason.communication; });
}

std::vector<int> CommissionOutcome::FailedChannels() const
{
    std::vector<int> failed;
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        if (proofs[ch].verdict == ChannelVerdict::Fail)
            failed.push_back(ch + 1);
    return failed;
}

CommissionOutcome Commission(ModuleLink& link, const CommissionRequest& request, const CommissionProgress& progress,
                             const std::function<bool()>& stop)
{
    CommissionOutcome outcome;
    outcome.foundAt = link.Address();
    outcome.endedAt = link.Address();
    // One reader for the module, so a run it gives only one register at a time is asked so
    // for the rest of its commissioning.
    BlockReader reader(link);
    outcome.before = ReadConfig(reader);
    if (!outcome.before) {
        AddProblem(outcome,
                   {true, "read", "the configuration could not be read: " + link.LastError(), LineAdvice(link.Address())},
                   progress);
        return outcome;
    }
    progress.step("read", "the configuration it holds, " + std::to_string(outcome.before->values.size()) + " registers");
    if (stop()) {
        outcome.stopped = true;
        return outcome;
    }

    const ApplyReport report = ApplyConfig(
        link, *outcome.before, request.wanted, [&](const std::string& line) { progress.step("apply", line); }, stop);
    outcome.written = report.changed;
    outcome.endedAt = link.Address();
    if (stop()) {
        outcome.stopped = true;
        return outcome;
    }
    for (const std::string& failed : report.failed)
        AddProblem(outcome,
                   {false, "apply", failed, "check the template's value against what this module takes"}, progress);
    if (!report.silence.empty()) {
        // The link moves to the new settings only with a restart.
        const bool restarted = !SameAddress(link.Address(), outcome.foundAt);
        if (!restarted) {
            AddProblem(outcome,
                       {true, "apply", report.silence,
                        LineAdvice(link.Address()) + "; what was written is in the record"},
                       progress);
            return outcome;
        }
        const Found found = Recover(link, outcome.foundAt, outcome, progress);
        // What this module holds where it answers is part of its record.
        if (found == Found::Elsewhere) {
            outcome.endedAt = link.Address();
            outcome.after = ReadConfig(reader);
        }
        if (found != Found::AtNewSettings)
            return outcome;
    }
    Confirm(reader, request.wanted, report.readAfterRestart, outcome, progress);
    if (outcome.after && !stop())
        Prove(link, request, outcome, progress, stop);
    outcome.stopped = outcome.stopped || stop();
    return outcome;
}

}  // namespace Vk35Ctl
