/*
 * Reads a module's configuration and applies a wanted one, writing each differing register,
 * reading it back and sorting every outcome into an ApplyReport while `progress` hears each line
 * as it is recorded. ApplyConfig walks Differences() in ConfigFields() order and calls
 * WriteAndVerify for each field. A silent step ends the run, and the remaining fields are listed
 * as not written. When a communication field took and nothing failed, the module is restarted and
 * the link re-opened at the line LineOf derives from `wanted`. ConfirmCommunication then compares
 * what ReadCommunication brings there. ReadConfig joins registers already known with a ReadHeld of
 * the rest.
 */
#include "ctl/module/ConfigTransfer.h"

#include "ctl/module/HeldValues.h"
#include "ctl/text/Said.h"
#include "ctl/text/Tr.h"
#include "protocol/GuardCodes.h"
#include "protocol/RegisterMap.h"

#include <algorithm>
#include <map>

namespace Vk35Ctl {

namespace {

// A module may still be starting when the first request at its new settings comes.
constexpr int ConfirmAttempts = 4;

// Outcome of one field: `took` when the read-back equals the written value; `silent` when an
// exchange got no usable reply, which makes ApplyConfig stop writing. The default {false, false}
// is a refusal or mismatch: it is recorded as a failure and the loop goes on.
struct Step {
    bool took = false;
    bool silent = false;
};

using Progress = std::function<void(const std::string&)>;

// Keeps what did not take, in both languages, and tells it as it happens.
void AddFailure(ApplyReport& report, Said failure, const Progress& progress)
{
    report.failed.push_back(std::move(failure));
    // Reads the text from the stored entry, since `failure` has been moved from.
    progress(Tr("apply", "FAILED %1").arg(report.failed.back().shown));
}

// Writes one field and reads it back.
Step WriteAndVerify(ModuleLink& link, const Difference& difference, ApplyReport& report,
                    const Progress& progress)
{
    const ConfigField& field = ConfigFields().at(difference.field);
    const auto unknown = [&] {
        report.unknown.push_back(field.name);
        // Only the latest silence is kept; an earlier one in the same report is overwritten.
        report.silence = InBoth([&] { return link.LastError(); });
        progress(Tr("apply", "UNKNOWN %1: %2").arg(field.name).arg(report.silence.shown));
        return Step{false, true};
    };
    // An Unknown write result is recorded as unknown here without a read-back of its own.
    switch (link.Write(field.reg, difference.to)) {
    case WriteResult::Written: break;
    case WriteResult::Unknown: return unknown();
    case WriteResult::NotWritten:
        // A NotWritten without an exception reply means no usable reply, so the field is not
        // written and the run stops. An exception reply is the module refusing the value: it
        // becomes a failure naming the accepted range, and later fields are still tried.
        if (link.LastOutcome().failure != Failure::Exception) {
            report.notWritten.push_back(field.name);
            report.silence = InBoth([&] { return link.LastError(); });
            progress(Tr("apply", "not written %1: %2").arg(field.name).arg(report.silence.shown));
            return {false, true};
        }
        AddFailure(report, InBoth([&] {
            return Tr("apply", "%1: %2 refused: %3; the module takes %4")
                .arg(field.name)
                .arg(ShownValue(field.shape, difference.to))
                .arg(link.LastError())
                .arg(RangeText(field.shape))
                .str();
        }), progress);
        return {};
    }
    const auto readBack = link.ReadOne(field.reg);
    // With the read-back lost, the write may or may not have taken, so the field counts as unknown
    // and the run stops.
    if (!readBack)
        return unknown();
    // For example, writing 1250 and reading back 1000 is a failure but not silent, so the
    // following non-communication fields are still written.
    if (*readBack != difference.to) {
        AddFailure(report, InBoth([&] {
            return Tr("apply", "%1: wrote %2, reads back %3")
                .arg(field.name)
                .arg(ShownValue(field.shape, difference.to))
                .arg(ShownValue(field.shape, *readBack))
                .str();
        }), progress);
        return {};
    }
    const Said changed = InBoth([&] { return DifferenceText(difference); });
    // The English text goes to the record, and the shown text goes to progress.
    report.changed.push_back(changed.english);
    progress(Tr("apply", "changed %1").arg(changed.shown));
    return {true, false};
}

// Reads each register on its own; the first failed read discards everything read so far and gives
// nothing.
std::optional<std::map<std::uint16_t, std::uint16_t>> ReadOneByOne(ModuleLink& link,
                                                                   const std::vector<std::uint16_t>& registers)
{
    std::map<std::uint16_t, std::uint16_t> values;
    for (const std::uint16_t reg : registers) {
        const auto value = link.ReadOne(reg);
        if (!value)
            return std::nullopt;
        values[reg] = *value;
    }
    return values;
}

// The communication settings as the module reports them, in one read from the first to the
// last where it gives them so: a module still starting at the new line gets a few tries.
std::optional<std::map<std::uint16_t, std::uint16_t>> ReadCommunication(ModuleLink& link)
{
    std::vector<std::uint16_t> registers;
    for (const ConfigField& field : ConfigFields())
        if (field.communication)
            registers.push_back(field.reg);
    std::sort(registers.begin(), registers.end());
    const std::uint16_t first = registers.front();
    // The run spans any gaps, and the gap registers land in the map too. For example,
    // communication registers 10, 11 and 13 give first 10 and count 4. At least one communication
    // field is needed, since front() and back() are taken unconditionally.
    const auto count = static_cast<std::uint16_t>(registers.back() - first + 1);
    for (int attempt = 0; attempt < ConfirmAttempts; ++attempt) {
        if (const auto run = link.Read(RegisterMap::Function::ReadHolding, first, count)) {
            std::map<std::uint16_t, std::uint16_t> values;
            for (std::uint16_t i = 0; i < count; ++i)
                values[static_cast<std::uint16_t>(first + i)] = (*run)[i];
            return values;
        }
        // An exception reply means the module refuses the run, so the registers are read one by
        // one once, with no further tries; only other failures are retried.
        if (link.LastOutcome().failure == Failure::Exception)
            return ReadOneByOne(link, registers);
    }
    return std::nullopt;
}

// After the restart: the communication settings as the module now reports them, at the new line.
bool ConfirmCommunication(ModuleLink& link, const ModuleConfig& wanted, ApplyReport& report,
                          const Progress& progress)
{
    const auto values = ReadCommunication(link);
    if (!values) {
        report.silence = InBoth([&] { return Tr("apply", "after the restart: %1").arg(link.LastError()).str(); });
        return false;
    }
    report.readAfterRestart = *values;
    for (const ConfigField& field : ConfigFields()) {
        if (!field.communication)
            continue;
        // at() finds every communication register, since both reading paths cover all of them.
        const std::uint16_t value = values->at(field.reg);
        const std::uint16_t expected = wanted.ValueOf(field.reg);
        // A mismatch is recorded as a failure, but the function still returns true: the module
        // answered at the new line.
        if (value != expected) {
            AddFailure(report, InBoth([&] {
                return Tr("apply", "%1: after the restart reads %2, not %3")
                    .arg(field.name)
                    .arg(ShownValue(field.shape, value))
                    .arg(ShownValue(field.shape, expected))
                    .str();
            }), progress);
        }
    }
    progress(Tr("apply", "confirmed at %1").arg(DescribeAddress(link.Address())));
    return true;
}

}  // namespace

ConfigReading ReadConfig(BlockReader& reader, const std::map<std::uint16_t, std::uint16_t>& known)
{
    std::vector<std::uint16_t> registers;
    if (!known.count(RegisterMap::Register::RandomId))
        registers.push_back(RegisterMap::Register::RandomId);
    for (const ConfigField& field : ConfigFields())
        if (!known.count(field.reg))
            registers.push_back(field.reg);
    HeldRead read = ReadHeld(reader, RegisterMap::Function::ReadHolding, registers);
    if (!read.values)
        return {std::nullopt, WhyUnread(reader, read)};
    auto& values = *read.values;
    // insert never overwrites, and the read left out the known registers, so the two sets do not
    // collide.
    values.insert(known.begin(), known.end());
    ModuleConfig config;
    for (const ConfigField& field : ConfigFields())
        config.values.push_back(values.at(field.reg));
    config.id = values.at(RegisterMap::Register::RandomId);
    return {std::move(config), {}};
}

ApplyReport ApplyConfig(ModuleLink& link, const ModuleConfig& current, const ModuleConfig& wanted,
                        const Progress& progress,
                        const std::function<bool()>& stopAsked)
{
    ApplyReport report;
    const std::vector<Difference> differences = Differences(current, wanted);
    // Empty when the wanted communication values are out of range or ask for 1.5 stop bits.
    const auto line = LineOf(wanted);
    const bool touchesCommunication = std::any_of(differences.begin(), differences.end(), [](const Difference& d) {
        return ConfigFields().at(d.field).communication;
    });
    // Checked before any write, so nothing is written at all, including fields that are not
    // communication settings.
    if (touchesCommunication && !line) {
        AddFailure(report, InBoth([] {
            return Tr("apply", "stop_bits: the new settings could not be confirmed, since a computer's serial port "
                               "cannot run 1.5 stop bits; nothing written")
                .str();
        }), progress);
        return report;
    }
    bool communicationChanged = false;
    for (auto next = differences.begin(); next != differences.end(); ++next) {
        const Difference& difference = *next;
        const ConfigField& field = ConfigFields().at(difference.field);
        // Once stopped, every remaining field is listed as not written, not only the first.
        if (report.stopped || stopAsked()) {
            report.stopped = true;
            report.notWritten.push_back(field.name);
            continue;
        }
        // A failure leaves the module at the settings it is reachable at.
        if (field.communication && !report.failed.empty()) {
            AddFailure(report, InBoth([&] {
                return Tr("apply", "%1: not written, since something before it did not take").arg(field.name).str();
            }), progress);
            continue;
        }
        const Step step = WriteAndVerify(link, difference, report, progress);
        // WriteAndVerify has already listed this field. The rest are added, and the function
        // returns without a restart; communication fields that took stay in awaitingRestart.
        if (step.silent) {
            for (auto rest = next + 1; rest != differences.end(); ++rest)
                report.notWritten.push_back(ConfigFields().at(rest->field).name);
            return report;
        }
        if (field.communication && step.took) {
            communicationChanged = true;
            report.awaitingRestart.push_back(field.name);
        }
    }
    // With no communication field changed, there is nothing to restart or confirm.
    if (!communicationChanged)
        return report;
    if (report.stopped || stopAsked()) {
        // Not restarted: the module stays reachable at the settings it runs now.
        report.stopped = true;
        return report;
    }
    if (!report.failed.empty()) {
        // Without a restart the module stays reachable as it is; the user has to know that
        // what was written waits for the next one.
        AddFailure(report, InBoth([] {
            return Tr("apply", "communication settings written but the module not restarted, since something did "
                               "not take: they take effect at its next restart")
                .str();
        }), progress);
        return report;
    }

    // The echo comes at the old settings; a module that restarts before it answers is
    // judged by the reads at the new ones.
    link.WriteOnce(RegisterMap::Register::Restart, GuardCodes::RestartCode);
    // Cleared whatever the echo brought, since the WriteOnce result is not checked.
    report.awaitingRestart.clear();
    progress(Tr("apply", "restarted the module"));
    // The new station comes from `wanted` and is cut to 8 bits for the link.
    const auto station = static_cast<std::uint8_t>(wanted.ValueOf(RegisterMap::Register::StationAddress));
    // Reopen returns an empty text on success; on failure, nothing is confirmed, and the report
    // keeps the link's error.
    if (const std::string why = link.Reopen(*line, station); !why.empty()) {
        report.silence = InBoth([&] { return link.LastError(); });
        return report;
    }
    // The return value is not needed, since everything it found is already in the report.
    ConfirmCommunication(link, wanted, report, progress);
    return report;
}

}  // namespace Vk35Ctl
