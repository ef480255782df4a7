#include "ctl/Commission.h"

#include "protocol/RegisterMap.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

// Each place gets a few tries: a module may still be starting.
constexpr int RecoveryAttempts = 2;
const Line ResetDefaultLine{9600, 1, 'N'};
constexpr std::uint8_t ResetDefaultStation = 1;

bool SameAddress(const ModuleAddress& a, const ModuleAddress& b)
{
    return a.line.baud == b.line.baud && a.line.stopBits == b.line.stopBits && a.line.parity == b.line.parity
           && a.station == b.station;
}

std::string Where(const Line& line, std::uint8_t station)
{
    return DescribeLine(line) + ", station " + std::to_string(station);
}

bool Answers(ModuleLink& link, const Line& line, std::uint8_t station)
{
    if (!link.Reopen(line, station).empty())
        return false;
    for (int attempt = 0; attempt < RecoveryAttempts; ++attempt)
        if (link.ReadOne(RegisterMap::Register::StationAddress))
            return true;
    return false;
}

enum class Found { AtNewSettings, Elsewhere, Nowhere };

// After a restart the module was not heard at its new settings: where it answers now. When
// that is not at the new settings, a problem says where it does and what to do.
Found Recover(ModuleLink& link, const ModuleAddress& old, CommissionOutcome& outcome, const CommissionProgress& progress)
{
    const Line newLine = link.Address().line;
    const std::uint8_t newStation = link.Address().station;
    progress.step("recover", "no answer after the restart at " + Where(newLine, newStation) + "; looking for it");
    if (Answers(link, newLine, newStation)) {
        progress.step("recover", "it answers at the new settings after all");
        return Found::AtNewSettings;
    }
    struct Place {
        const char* name;
        Line line;
        std::uint8_t station;
        std::string advice;
    };
    const Place places[] = {
        {"its old settings", old.line, old.station,
         "it did not restart and holds the new settings for its next start: switch its power off and on, then "
         "run commission again to confirm them"},
        {"its reset defaults", ResetDefaultLine, ResetDefaultStation,
         "it went back to the factory settings: run commission again"},
    };
    for (const Place& place : places) {
        if (!Answers(link, place.line, place.station))
            continue;
        outcome.problems.push_back("no answer at the new settings " + Where(newLine, newStation)
                                   + " after the restart; the module answers at " + place.name + " "
                                   + Where(place.line, place.station) + ": " + place.advice);
        progress.step("recover", outcome.problems.back());
        return Found::Elsewhere;
    }
    link.Close();
    outcome.problems.push_back("no answer after the restart at the new settings " + Where(newLine, newStation)
                               + ", at the old " + Where(old.line, old.station) + " or at the reset defaults "
                               + Where(ResetDefaultLine, ResetDefaultStation)
                               + ": check its power and wiring, then find it with vk35ctl scan");
    progress.step("recover", outcome.problems.back());
    return Found::Nowhere;
}

void Confirm(BlockReader& reader, const ModuleConfig& wanted, CommissionOutcome& outcome,
             const CommissionProgress& progress)
{
    ModuleLink& link = reader.Link();
    outcome.after = ReadConfig(reader);
    if (!outcome.after) {
        outcome.problems.push_back("the configuration could not be read back: " + link.LastError());
        progress.step("confirm", outcome.problems.back());
        return;
    }
    const std::vector<Difference> differences = Differences(wanted, *outcome.after);
    for (const Difference& difference : differences)
        outcome.problems.push_back("reads back other than the template: " + DifferenceText(difference));
    progress.step("confirm", differences.empty() ? "configuration read back as the template holds it"
                                                 : std::to_string(differences.size()) + " registers differ");
}

void Prove(ModuleLink& link, const CommissionRequest& request, CommissionOutcome& outcome,
           const CommissionProgress& progress, const std::function<bool()>& stop)
{
    const auto readings = TakeSamples(link, *outcome.after, request.samples, [&](int taken) {
        progress.sample(taken, request.samples);
        return !stop();
    });
    if (!readings) {
        outcome.problems.push_back("sampling: " + link.LastError());
        progress.step("sample", outcome.problems.back());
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
    }
}

}  // namespace

ModuleResult CommissionOutcome::Result() const
{
    if (stopped)
        return ModuleResult::Stopped;
    if (!problems.empty() || !after || !FailedChannels().empty() || readings.front().empty())
        return ModuleResult::Fail;
    return ModuleResult::Pass;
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
        outcome.problems.push_back("the configuration could not be read: " + link.LastError());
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
        outcome.problems.push_back(failed);
    if (!report.silence.empty()) {
        // The link moves to the new settings only with a restart.
        const bool restarted = !SameAddress(link.Address(), outcome.foundAt);
        if (!restarted) {
            outcome.problems.push_back(report.silence);
            return outcome;
        }
        const Found found = Recover(link, outcome.foundAt, outcome, progress);
        outcome.endedAt = link.Address();
        // What a module that answers elsewhere holds is part of its record.
        if (found == Found::Elsewhere)
            outcome.after = ReadConfig(reader);
        if (found != Found::AtNewSettings)
            return outcome;
    }
    Confirm(reader, request.wanted, outcome, progress);
    if (outcome.after && !stop())
        Prove(link, request, outcome, progress, stop);
    outcome.stopped = outcome.stopped || stop();
    return outcome;
}

}  // namespace Vk35Ctl
