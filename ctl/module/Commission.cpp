/*
 * Brings one module to a template in a fixed order: read what it holds, apply what differs, look
 * for it if it falls silent after a restart, read the configuration back, then sample and prove
 * every channel. Each failing step records a Reason through AddProblem and usually ends the run
 * early; `stop` is checked between steps and sets `stopped` instead. One BlockReader serves the
 * first read, the read where a module turned up elsewhere and the read-back, so a module read one
 * register at a time stays so. Recover and Confirm rely on the link being left open wherever the
 * module last answered.
 */
#include "ctl/module/Commission.h"

#include "ctl/module/ConfigFields.h"
#include "ctl/text/Said.h"
#include "ctl/text/Tr.h"
#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"

#include <algorithm>
#include <map>

namespace Vk35Ctl {

namespace {

// Each place gets a few tries: a module may still be starting.
constexpr int RecoveryAttempts = 2;
// The factory line's baud, stop bits and parity, with its station apart below; Recover tries this
// as its third place.
constexpr Line ResetDefaultLine{ModuleLine::FactoryLine.baud, ModuleLine::FactoryLine.stopBits,
                                ModuleLine::FactoryLine.parity};
constexpr std::uint8_t ResetDefaultStation = ModuleLine::FactoryLine.station;

// Only the line's three settings and the station are compared; the port is not, so two addresses
// on different ports with the same settings count as the same.
bool SameAddress(const ModuleAddress& a, const ModuleAddress& b)
{
    return a.line.baud == b.line.baud && a.line.stopBits == b.line.stopBits && a.line.parity == b.line.parity
           && a.station == b.station;
}

// The place text used in every message about settings and station.
std::string Where(const Line& line, std::uint8_t station)
{
    return Tr("commission", "%1, station %2").arg(DescribeLine(line)).arg(station);
}

// What to try when a module does not answer as it should.
std::string LineAdvice(const ModuleAddress& address)
{
    // The port goes into the doctor command as its COM number.
    return Tr("commission", "check the wiring and power, then let vk35ctl doctor COM%1 look at the line; for a slow "
                            "adapter raise --timeout-margin")
        .arg(address.port);
}

// `what` and `next` are the reason's two texts in both languages, or build them once in each.
template <typename What, typename Next>
void AddProblem(CommissionOutcome& outcome, bool communication, const char* id, const char* step, What&& what,
                Next&& next, const CommissionProgress& progress)
{
    // `what` and `next` may be a Said already made (as apply's refused writes are) or a callable
    // that InBoth runs in each language. The English text goes to `problems`, the shown text to
    // progress; `problems` and `problemIds` grow together, one entry per call.
    const Said said = InBoth(what);
    const Said advice = InBoth(next);
    Reason reason{communication, id, step, said.english, advice.english, said.shown, advice.shown};
    outcome.problems.push_back(reason.Text());
    outcome.problemIds.push_back(reason.id);
    progress.step(reason.step, reason.ShownText());
    outcome.reasons.push_back(std::move(reason));
}

// The random ID of the module that answers at these settings, if one does.
std::optional<std::uint16_t> IdAt(ModuleLink& link, const Line& line, std::uint8_t station)
{
    // A Reopen that fails gives no tries at all. On success the link stays open at these settings,
    // which Recover needs: the module is then read where it was found.
    if (!link.Reopen(line, station).empty())
        return std::nullopt;
    // The first read of the ID that succeeds ends the tries; after RecoveryAttempts failures the
    // module counts as silent here.
    for (int attempt = 0; attempt < RecoveryAttempts; ++attempt)
        if (const auto id = link.ReadOne(RegisterMap::Register::RandomId))
            return id;
    return std::nullopt;
}

std::string IdText(const std::optional<std::uint16_t>& id)
{
    // An ID that could not be read shows as "not read", not as a number.
    return id ? std::to_string(*id) : Tr("commission", "not read").str();
}

// `place` names the settings, as Place below does.
std::string AnotherModule(const std::string& place, const Line& line, std::uint8_t station, std::uint16_t id,
                          const std::optional<std::uint16_t>& ours)
{
    return Tr("commission", "another module answers at %1 %2 (ID %3), not this one (ID %4)")
        .arg(place)
        .arg(Where(line, station))
        .arg(id)
        .arg(IdText(ours));
}

// AtNewSettings: this module answers where it was sent after all; Elsewhere: it answers at its old
// settings or the reset defaults; Nowhere: it answers at none of them.
enum class Found { AtNewSettings, Elsewhere, Nowhere };

// After a restart the module was not heard at its new settings: where it answers now. A
// module that answers is this one only when it gives the ID read at the start; any other is
// named and left alone. When this one is not at the new settings, a problem says where it
// is and what to do.
Found Recover(ModuleLink& link, const ModuleAddress& old, CommissionOutcome& outcome, const CommissionProgress& progress)
{
    // After apply the link holds the settings the module was sent, so this is the new address.
    const ModuleAddress sent = link.Address();
    // When the first read gave no ID, `ours` is empty and every module heard below counts as
    // another one.
    const std::optional<std::uint16_t> ours = outcome.before->id;
    progress.step("recover",
                  Tr("commission", "no answer after the restart at %1; looking for it").arg(Where(sent.line, sent.station)));
    // The texts are Tr's, looked up as the reason is told, so that each language finds its own.
    struct Place {
        const char* id;
        const char* name;
        Line line;
        std::uint8_t station;
        const char* advice;
    };
    // QT_TRANSLATE_NOOP only marks the texts for translation; Tr looks them up as each message is
    // built.
    static constexpr const char* NewSettings = QT_TRANSLATE_NOOP("commission", "the new settings");
    // Order matters: the new settings first, as the only place that ends in AtNewSettings, then
    // the old settings, then the reset defaults. The first place's empty advice is never used.
    const Place places[] = {
        {"recover.at_new_settings", NewSettings, sent.line, sent.station, ""},
        {"recover.at_old_settings", QT_TRANSLATE_NOOP("commission", "its old settings"), old.line, old.station,
         QT_TRANSLATE_NOOP("commission", "it did not restart and holds the new settings for its next start: switch "
                                         "its power off and on, then run commission again to confirm them")},
        {"recover.at_reset_defaults", QT_TRANSLATE_NOOP("commission", "its reset defaults"), ResetDefaultLine,
         ResetDefaultStation, QT_TRANSLATE_NOOP("commission", "it went back to the factory settings: run commission again")},
    };
    // Addresses already asked, so a place equal to an earlier one, as when the old settings were
    // the factory ones, is skipped rather than asked twice.
    std::vector<ModuleAddress> tried;
    // Each other module heard, as "another module answers at …"; read again in each language.
    struct Other {
        const char* place;
        Line line;
        std::uint8_t station;
        std::uint16_t id;
    };
    std::vector<Other> others;
    // Built only when a message is made, so the places' names come out in each language InBoth
    // asks for.
    const auto othersText = [&] {
        std::string text;
        for (const Other& other : others)
            text += "; " + AnotherModule(Tr("commission", other.place), other.line, other.station, other.id, ours);
        return text;
    };
    for (const Place& place : places) {
        // A copy of the address sent, so the port and anything else not set below stay as they
        // were.
        ModuleAddress here = sent;
        here.line = place.line;
        here.station = place.station;
        if (std::any_of(tried.begin(), tried.end(), [&](const ModuleAddress& a) { return SameAddress(a, here); }))
            continue;
        tried.push_back(here);
        const std::optional<std::uint16_t> id = IdAt(link, place.line, place.station);
        if (!id)
            continue;
        // A module that answers with another ID is named in progress and in the final message, and
        // the search goes on.
        if (id != ours) {
            others.push_back({place.name, place.line, place.station, *id});
            progress.step("recover", AnotherModule(Tr("commission", place.name), place.line, place.station, *id, ours));
            continue;
        }
        // Found at the first place: only the first look missed it, so no problem is recorded.
        if (&place == &places[0]) {
            progress.step("recover", Tr("commission", "it answers at the new settings after all"));
            return Found::AtNewSettings;
        }
        // Not a communication problem: the module was heard, only at settings other than the new
        // ones.
        AddProblem(
            outcome, false, place.id, "recover",
            [&] {
                return Tr("commission", "no answer at the new settings %1 after the restart; the module answers at %2 %3")
                           .arg(Where(sent.line, sent.station))
                           .arg(Tr("commission", place.name))
                           .arg(Where(place.line, place.station))
                    + othersText();
            },
            [&] { return Tr("commission", place.advice).str(); }, progress);
        return Found::Elsewhere;
    }
    // Not heard anywhere: the link is closed rather than left at the last place tried.
    link.Close();
    AddProblem(
        outcome, true, "recover.not_heard", "recover",
        [&] {
            return Tr("commission", "no answer from ID %1 after the restart at the new settings %2, at the old %3 or at "
                                    "the reset defaults %4")
                       .arg(IdText(ours))
                       .arg(Where(sent.line, sent.station))
                       .arg(Where(old.line, old.station))
                       .arg(Where(ResetDefaultLine, ResetDefaultStation))
                + othersText();
        },
        [] { return Tr("commission", "check its power and wiring, then find it with vk35ctl scan").str(); }, progress);
    return Found::Nowhere;
}

// `confirmed`: what the module gave at its new settings right after its restart, not asked again.
void Confirm(BlockReader& reader, const ModuleConfig& wanted, const std::map<std::uint16_t, std::uint16_t>& confirmed,
             CommissionOutcome& outcome, const CommissionProgress& progress)
{
    ModuleLink& link = reader.Link();
    // Registers already read at the new settings right after the restart are taken from
    // `confirmed` instead of asked again.
    const ConfigReading reading = ReadConfig(reader, confirmed);
    outcome.after = reading.config;
    if (!outcome.after) {
        AddProblem(
            outcome, true, "confirm.unread", "confirm",
            [&] { return Tr("commission", "the configuration could not be read back: %1").arg(reading.why()).str(); },
            [&] { return LineAdvice(link.Address()); }, progress);
        return;
    }
    // Another ID means another module answers at these settings. Clearing `after` keeps its
    // configuration out of this module's record, makes Result fail, and keeps Commission from
    // proving channels. An `after` without an ID shows as 0.
    if (outcome.after->id != outcome.before->id) {
        const std::uint16_t other = outcome.after->id.value_or(0);
        outcome.after.reset();
        AddProblem(
            outcome, true, "confirm.other_module", "confirm",
            [&] {
                return AnotherModule(Tr("commission", "the new settings"), link.Address().line, link.Address().station,
                                     other, outcome.before->id);
            },
            [] {
                return Tr("commission",
                          "give each module on the line a station of its own, then find this one with vk35ctl scan")
                    .str();
            },
            progress);
        return;
    }
    // Each field that differs becomes its own problem, all with the same id.
    const std::vector<Difference> differences = Differences(wanted, *outcome.after);
    for (const Difference& difference : differences)
        AddProblem(
            outcome, false, "confirm.differs", "confirm",
            [&] { return Tr("commission", "reads back other than the template: %1").arg(DifferenceText(difference)).str(); },
            [] {
                return Tr("commission", "run commission again; a module that keeps doing so does not keep its settings")
                    .str();
            },
            progress);
    if (differences.empty())
        progress.step("confirm", Tr("commission", "configuration read back as the template holds it"));
}

// What to look at when a channel's check fails.
std::string ChannelAdvice(const Check& check, int channel)
{
    // A failed "status" or "range" check points at the sensor; any other check points at the
    // reference and calibration. Channels are shown from CH1.
    if (check.what == "status")
        return Tr("commission", "check the sensor on CH%1 and its wiring").arg(channel + 1);
    if (check.what == "range")
        return Tr("commission", "check the sensor on CH%1, or the template's limits for it").arg(channel + 1);
    return Tr("commission", "check the reference applied to CH%1 and the channel's calibration").arg(channel + 1);
}

void Prove(ModuleLink& link, const CommissionRequest& request, CommissionOutcome& outcome,
           const CommissionProgress& progress, const std::function<bool()>& stop)
{
    // Each sample taken is reported, and the callback answers whether to go on until `stop` turns
    // true.
    const auto readings = TakeSamples(link, *outcome.after, request.samples, [&](int taken) {
        progress.sample(taken, request.samples);
        return !stop();
    });
    // No readings at all is blamed on the line, with the link's last error.
    if (!readings) {
        AddProblem(
            outcome, true, "sample.unread", "sample",
            [&] { return Tr("commission", "sampling: %1").arg(link.LastError()).str(); },
            [&] { return LineAdvice(link.Address()); }, progress);
        return;
    }
    // Stopped during sampling: the readings are not kept and no channel is proved.
    if (stop()) {
        outcome.stopped = true;
        return;
    }
    outcome.readings = *readings;
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
        // The limits and enable come from what the module read back, not from the template.
        const ChannelSettings settings = SettingsOf(*outcome.after, ch);
        outcome.proofs[ch] = ProveChannel(outcome.readings[ch], settings.enabled, settings.lower, settings.upper,
                                          request.expectations[ch]);
        // The first check that fails tells what to look at; the record holds them all.
        const auto& checks = outcome.proofs[ch].checks;
        const auto failed = std::find_if(checks.begin(), checks.end(), [](const Check& c) { return !c.passed; });
        if (failed != checks.end()) {
            const Said what = InBoth([&] {
                return Tr("commission", "CH%1 %2: %3").arg(ch + 1).arg(CheckName(failed->what)).arg(failed->detail.Now()).str();
            });
            const Said advice = InBoth([&] { return ChannelAdvice(*failed, ch); });
            // Failed channels go only into `reasons`, not `problems`: Result finds them through
            // FailedChannels, and no progress step is sent for them.
            outcome.reasons.push_back(
                {false, "prove." + failed->what, "prove", what.english, advice.english, what.shown, advice.shown});
        }
    }
}

}  // namespace

std::string Reason::Text() const
{
    // English parts only, as `problems` holds them.
    return what + ": " + next;
}

std::string Reason::ShownText() const
{
    // Both parts in the run's language, as progress shows them.
    return shownWhat + ": " + shownNext;
}

ModuleResult CommissionOutcome::Result() const
{
    // A stopped run is Stopped whatever else went wrong.
    if (stopped)
        return ModuleResult::Stopped;
    // Fail for any problem, for no read-back, for a failed channel, or when the first channel has
    // no readings, as when sampling never ran.
    if (!problems.empty() || !after || !FailedChannels().empty() || readings.front().empty())
        return ModuleResult::Fail;
    return ModuleResult::Pass;
}

bool CommissionOutcome::CommunicationFailed() const
{
    // True when any reason, problem or failed channel, was the line's or the module's silence.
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
    // Until apply moves the link, the module ends where it was found.
    outcome.endedAt = link.Address();
    // One reader for the module, so a run it gives only one register at a time is asked so
    // for the rest of its commissioning.
    BlockReader reader(link);
    const ConfigReading reading = ReadConfig(reader);
    outcome.before = reading.config;
    if (!outcome.before) {
        AddProblem(
            outcome, true, "read.unread", "read",
            [&] { return Tr("commission", "the configuration could not be read: %1").arg(reading.why()).str(); },
            [&] { return LineAdvice(link.Address()); }, progress);
        return outcome;
    }
    // %n chooses the plural form for the count of registers read.
    progress.step("read", Tr("commission", "the configuration it holds, %n registers", nullptr,
                             int(outcome.before->values.size())));
    if (stop()) {
        outcome.stopped = true;
        return outcome;
    }

    const ApplyReport report = ApplyConfig(
        link, *outcome.before, request.wanted, [&](const std::string& line) { progress.step("apply", line); }, stop);
    outcome.written = report.changed;
    for (const std::string& name : report.unknown) {
        const auto field = std::find_if(ConfigFields().begin(), ConfigFields().end(),
                                        [&](const ConfigField& f) { return f.name == name; });
        // Each unknown write is recorded with its register and the value the template asked for,
        // looked up through the field of that name.
        outcome.unknown.push_back({name, field->reg, request.wanted.ValueOf(field->reg)});
    }
    // Apply may have moved the link to the new communication settings.
    outcome.endedAt = link.Address();
    if (stop()) {
        outcome.stopped = true;
        return outcome;
    }
    // Writes the module refused are the template's fault, not the line's.
    for (const Said& failed : report.failed)
        AddProblem(
            outcome, false, "apply.refused", "apply", failed,
            [] { return Tr("commission", "check the template's value against what this module takes").str(); },
            progress);
    // A non-empty silence means the module stopped answering during apply.
    if (!report.silence.english.empty()) {
        // The link moves to the new settings only with a restart.
        const bool restarted = !SameAddress(link.Address(), outcome.foundAt);
        // Silent without a restart: the line is blamed, and nothing is read back or proved.
        if (!restarted) {
            AddProblem(
                outcome, true, "apply.silent", "apply", report.silence,
                [&] {
                    return Tr("commission", "%1; what was written is in the record").arg(LineAdvice(link.Address())).str();
                },
                progress);
            return outcome;
        }
        const Found found = Recover(link, outcome.foundAt, outcome, progress);
        // What this module holds where it answers is part of its record.
        if (found == Found::Elsewhere) {
            outcome.endedAt = link.Address();
            outcome.after = ReadConfig(reader).config;
        }
        // Only a module heard at its new settings goes on to be confirmed.
        if (found != Found::AtNewSettings)
            return outcome;
    }
    Confirm(reader, request.wanted, report.readAfterRestart, outcome, progress);
    // No proving when the read-back failed or showed another module, or once stopped.
    if (outcome.after && !stop())
        Prove(link, request, outcome, progress, stop);
    // `stop` may have turned true while the channels were proved.
    outcome.stopped = outcome.stopped || stop();
    return outcome;
}

}  // namespace Vk35Ctl
