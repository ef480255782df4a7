#include "ctl/commands/Commands.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/cli/StopSignals.h"
#include "ctl/commands/ConfigToWrite.h"
#include "ctl/commands/GatewayFollows.h"
#include "ctl/commands/ModuleOpening.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/files/ConfigFile.h"
#include "ctl/module/ConfigFields.h"
#include "ctl/module/ConfigTransfer.h"
#include "ctl/module/HeldValues.h"
#include "ctl/text/Tr.h"

#include <QDateTime>

#include <algorithm>
#include <sstream>
#include <thread>
#include <tuple>

namespace Vk35Ctl {

namespace {

// A configuration from a module or a file, as a command line names it.
struct Source {
    std::optional<ModuleConfig> config;
    int failure = ExitCode::Done;
};

// `times` whole reads that must agree: a configuration kept in a file is never one that a
// single late or stray reply could have changed.
Source ReadModule(const std::string& portText, const Invocation& run, Context& context, int times = 1)
{
    const auto module = OpenModule(portText, run, context);
    if (!module)
        return {std::nullopt, ExitCode::Communication};
    BlockReader reader(module->link, run.Has(Verbose) ? &context.err : nullptr);
    std::optional<ModuleConfig> config;
    for (int read = 0; read < times; ++read) {
        ConfigReading reading = ReadConfig(reader);
        if (!reading.config) {
            context.err << "vk35ctl: " << reading.why() << "\n";
            return {std::nullopt, ExitCode::Communication};
        }
        auto& again = reading.config;
        if (config && (again->id != config->id || !Differences(*config, *again).empty())) {
            context.err << "vk35ctl: "
                        << Tr("config", "two whole reads of %1 disagree, so neither can be trusted; check the line "
                                        "with vk35ctl doctor")
                               .arg(DescribeAddress(module->link.Address()))
                        << "\n";
            return {std::nullopt, ExitCode::Communication};
        }
        config = std::move(again);
    }
    return {std::move(config), ExitCode::Done};
}

// The differences between what the module holds, read whole, and `wanted`; nothing when the
// read failed (the error stream says why).
std::optional<std::vector<Difference>> ReadBackDifferences(BlockReader& reader, const ModuleConfig& wanted,
                                                           Context& context)
{
    const ConfigReading now = ReadConfig(reader);
    if (!now.config) {
        context.err << "vk35ctl: " << Tr("config", "reading the whole configuration back: %1").arg(now.why()) << "\n";
        return std::nullopt;
    }
    return Differences(*now.config, wanted);
}

Source ReadFile(const std::string& path, Context& context)
{
    LoadedConfig loaded = LoadConfig(QString::fromStdString(path));
    if (!loaded.config) {
        context.err << "vk35ctl: " << loaded.error << "\n";
        return {std::nullopt, ExitCode::Usage};
    }
    return {std::move(loaded.config), ExitCode::Done};
}

Source ReadSource(const std::string& operand, const Invocation& run, Context& context)
{
    return NamesModule(operand) ? ReadModule(operand, run, context) : ReadFile(operand, context);
}

// Two modules on two ports are read at the same time; what each has to say is held back
// until both are done, so that it comes out in the order of the command line.
std::pair<Source, Source> ReadTogether(const Invocation& run, Context& context)
{
    std::ostringstream firstErr;
    std::ostringstream secondErr;
    Context firstContext{context.newMaster, context.out, firstErr, context.retries, context.ports};
    Context secondContext{context.newMaster, context.out, secondErr, context.retries, context.ports};
    Source second;
    std::thread reading([&] { second = ReadModule(run.operands[1], run, secondContext); });
    Source first = ReadModule(run.operands[0], run, firstContext);
    reading.join();
    context.err << firstErr.str() << secondErr.str();
    return {std::move(first), std::move(second)};
}

std::string Joined(const std::vector<std::string>& fields)
{
    std::string text;
    for (const std::string& field : fields)
        text += " " + field;
    return text;
}

// What an apply would change, with nothing written. A module that already holds the file is
// read whole a second time, so that "nothing to change" never rests on one read alone.
int ShowDryRun(BlockReader& reader, const ModuleLink& link, const ModuleConfig& current, const ModuleConfig& wanted,
               Context& context)
{
    const std::vector<Difference> differences = Differences(current, wanted);
    if (differences.empty()) {
        const auto remaining = ReadBackDifferences(reader, wanted, context);
        if (!remaining)
            return ExitCode::Communication;
        if (!remaining->empty()) {
            context.err << "vk35ctl: "
                        << Tr("config", "two whole reads of %1 disagree, so neither can be trusted; check the "
                                        "line with vk35ctl doctor")
                               .arg(DescribeAddress(link.Address()))
                        << "\n";
            return ExitCode::Communication;
        }
    }
    for (const Difference& difference : differences)
        context.out << Tr("config", "would change %1").arg(DifferenceText(difference)) << "\n";
    context.out << (differences.empty() ? Tr("config", "nothing to change") : Tr("config", "nothing written (dry run)"))
                << "\n";
    return ExitCode::Done;
}

// What was and was not written when a stop signal ended an apply; `awaitingRestart` is the line
// already printed about the fields that wait for the module's restart, empty when none do.
int TellStopped(const ApplyReport& report, const std::string& awaitingRestart, Context& context)
{
    for (const std::string& field : report.notWritten)
        context.out << Tr("config", "not written %1").arg(field) << "\n";
    if (report.changed.empty()) {
        context.err << "vk35ctl: " << Tr("config", "stopped by a signal: nothing written") << "\n";
        return ExitStatusOf(report);
    }
    context.err << "vk35ctl: "
                << Tr("config", "stopped by a signal: %1 written and read back, %2 not written (listed above)")
                       .arg(report.changed.size())
                       .arg(report.notWritten.size())
                << "\n";
    // Nobody reads the list above when the output went with the terminal or the pipe.
    if (!context.out.flush()) {
        for (const std::string& change : report.changed)
            context.err << "vk35ctl: " << Tr("apply", "changed %1").arg(change) << "\n";
        for (const std::string& field : report.notWritten)
            context.err << "vk35ctl: " << Tr("config", "not written %1").arg(field) << "\n";
        if (!awaitingRestart.empty())
            context.err << "vk35ctl: " << awaitingRestart << "\n";
    }
    return ExitStatusOf(report);
}

// What was written before the module fell silent, what was not, and what nobody can tell.
int TellSilence(const ApplyReport& report, Context& context)
{
    context.err << "vk35ctl: " << report.silence.shown << "\n"
                << "vk35ctl: "
                << Tr("config", "the module fell silent; written and read back before that: %1 (listed above)")
                       .arg(report.changed.size())
                << "\n";
    if (!report.notWritten.empty())
        context.err << "vk35ctl: " << Tr("config", "not written:%1").arg(Joined(report.notWritten)) << "\n";
    if (!report.unknown.empty())
        context.err << "vk35ctl: "
                    << Tr("config", "unknown, since neither the echo nor a read-back came:%1; read the module "
                                    "again to see what it holds")
                           .arg(Joined(report.unknown))
                    << "\n";
    return ExitStatusOf(report);
}

// How a finished apply ended, from the module read whole now, never from the first read alone:
// a field that holds other than the file and was not told of yet did not take.
int TellReadBack(ApplyReport& report, BlockReader& reader, const ModuleConfig& wanted, Context& context)
{
    const auto remaining = ReadBackDifferences(reader, wanted, context);
    if (!remaining)
        return ExitCode::Communication;
    for (const Difference& difference : *remaining) {
        const ConfigField& field = ConfigFields().at(difference.field);
        const bool told = std::any_of(report.failed.begin(), report.failed.end(), [&](const Said& failed) {
            return failed.english.rfind(field.name + ":", 0) == 0;
        });
        if (told)
            continue;
        report.failed.push_back(InBoth([&] {
            return Tr("apply", "%1: reads back %2, the file holds %3")
                .arg(field.name)
                .arg(ShownValue(field.shape, difference.from))
                .arg(ShownValue(field.shape, difference.to))
                .str();
        }));
        context.out << Tr("apply", "FAILED %1").arg(report.failed.back().shown) << "\n";
    }
    if (report.changed.empty() && report.failed.empty())
        context.out << Tr("config", "nothing to change") << "\n";
    else
        context.out << Tr("config", "%1 changed, %2 did not take").arg(report.changed.size()).arg(report.failed.size())
                    << "\n";
    return ExitStatusOf(report);
}

}  // namespace

int RunSave(const Invocation& run, Context& context)
{
    constexpr int AgreeingReads = 2;
    Source source = ReadModule(run.operands[0], run, context, AgreeingReads);
    if (!source.config)
        return source.failure;
    // A file holds what a module can be given back, so a code the module cannot hold is no
    // configuration to keep: apply from a good file repairs it.
    if (const std::vector<UnheldValue> unheld = UnheldValues(*source.config); !unheld.empty()) {
        for (const UnheldValue& value : unheld)
            context.err << "vk35ctl: " << UnheldText(value) << "\n";
        context.err << "vk35ctl: "
                    << Tr("config", "nothing saved, since the module holds values it cannot hold; give it good ones "
                                    "with vk35ctl apply")
                    << "\n";
        return ExitCode::Differs;
    }
    source.config->savedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    const std::string path = run.Value(OutputFile).value_or(std::string());
    if (const std::string why = SaveConfig(*source.config, QString::fromStdString(path)); !why.empty()) {
        context.err << "vk35ctl: " << why << "\n";
        return ExitCode::Usage;
    }
    context.out << Tr("config", "saved the configuration of %1 (ID %2) to %3")
                       .arg(run.operands[0])
                       .arg(*source.config->id)
                       .arg(path)
                << "\n";
    return ExitCode::Done;
}

int RunDiff(const Invocation& run, Context& context)
{
    Source a;
    Source b;
    if (NamesModule(run.operands[0]) && NamesModule(run.operands[1]) && run.operands[0] != run.operands[1]) {
        std::tie(a, b) = ReadTogether(run, context);
    } else {
        a = ReadSource(run.operands[0], run, context);
        if (a.config)
            b = ReadSource(run.operands[1], run, context);
    }
    if (!a.config)
        return a.failure;
    if (!b.config)
        return b.failure;
    const std::vector<Difference> differences = Differences(*a.config, *b.config);
    for (const Difference& difference : differences)
        context.out << DifferenceText(difference) << "\n";
    if (differences.empty()) {
        context.out << Tr("config", "no differences") << "\n";
        return ExitCode::Done;
    }
    const int differing = static_cast<int>(differences.size());
    context.out << Tr("config", "%n register(s) differ", nullptr, differing) << "\n";
    return ExitCode::Differs;
}

int RunApply(const Invocation& run, Context& context)
{
    const ConfigToWrite loaded = LoadConfigToWrite(run.operands[1], context.err);
    if (!loaded.config)
        return loaded.refusal;
    // From here a stop signal lets the register being written finish and be read back; one
    // before the first write ends with nothing written.
    if (!run.Has(DryRun)) {
        CatchStopSignals();
        OutlastLostOutput();
    }
    const auto module = OpenModule(run.operands[0], run, context);
    if (!module)
        return ExitCode::Communication;
    ModuleLink& link = module->link;
    const auto progress = [&](const std::string& line) { context.out << line << std::endl; };
    link.OnRetry(progress);
    BlockReader reader(link, run.Has(Verbose) ? &context.err : nullptr);
    const ConfigReading reading = ReadConfig(reader);
    const auto& current = reading.config;
    if (!current) {
        context.err << "vk35ctl: " << reading.why() << "\n";
        return ExitCode::Communication;
    }
    if (const std::string why = ServerCannotFollow(run, run.operands[0], link.Address().device,
                                                   LineOf(*loaded.config), LineOf(*current));
        !why.empty() && !run.Has(DryRun)) {
        context.err << "vk35ctl: " << why << "\n";
        return ExitCode::Usage;
    }
    if (run.Has(DryRun))
        return ShowDryRun(reader, link, *current, *loaded.config, context);
    ApplyReport report = ApplyConfig(link, *current, *loaded.config, progress, StopRequested);
    const std::string awaitingRestart =
        report.awaitingRestart.empty()
            ? std::string()
            : Tr("config", "written, but in effect only from the module's next restart:%1; until then it runs at %2")
                  .arg(Joined(report.awaitingRestart))
                  .arg(DescribeAddress(link.Address()))
                  .str();
    if (!awaitingRestart.empty())
        context.out << awaitingRestart << "\n";
    if (report.stopped)
        return TellStopped(report, awaitingRestart, context);
    if (!report.silence.english.empty())
        return TellSilence(report, context);
    return TellReadBack(report, reader, *loaded.config, context);
}

}  // namespace Vk35Ctl
