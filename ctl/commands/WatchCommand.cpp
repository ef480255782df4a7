#include "ctl/commands/Commands.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/commands/ModuleOpening.h"
#include "ctl/files/CsvFile.h"
#include "ctl/files/Readout.h"
#include "ctl/files/Table.h"
#include "ctl/text/Said.h"
#include "ctl/text/Tr.h"
#include "protocol/RegisterMap.h"
#include "protocol/ReplyValues.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace Vk35Ctl {

namespace {

constexpr double DefaultIntervalSeconds = 1.0;
// One late reply must not end an overnight log; a module that stays silent this long is gone.
constexpr long DefaultMaxFailures = 10;

std::vector<std::string> Labels()
{
    std::vector<std::string> header{Tr("watch", "time")};
    for (int ch = 1; ch <= RegisterMap::ChannelCount; ++ch)
        header.push_back("CH" + std::to_string(ch));
    header.push_back(Tr("watch", "failure"));
    return header;
}

std::string Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

// A reading as a line of the live table.
std::string LiveLine(const std::vector<std::string>& fields)
{
    constexpr std::size_t TimeWidth = 31;
    constexpr std::size_t ValueWidth = 10;
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += fields[i];
        const std::size_t width = i == 0 ? TimeWidth : ValueWidth;
        if (const std::size_t used = TerminalColumns(fields[i]); i + 1 < fields.size() && used < width)
            line += std::string(width - used, ' ');
    }
    return line;
}

// What trying a lost port again found behind it.
enum class Comeback { StillAway, SameModule, OtherModule };

// Opens the lost port again and reads the ID of the module behind it: a port that came back
// may lead to another module (another adapter given the same name, a module swapped).
Comeback TryComeback(ModuleLink& link, std::uint16_t watchedId, std::optional<std::uint16_t>& foundId)
{
    link.Close();
    if (!link.Open().empty())
        return Comeback::StillAway;
    foundId = link.ReadOne(RegisterMap::Register::RandomId);
    if (!foundId) {
        link.Close();
        return Comeback::StillAway;
    }
    return *foundId == watchedId ? Comeback::SameModule : Comeback::OtherModule;
}

}  // namespace

int RunWatch(const Invocation& run, Context& context)
{
    const double interval = run.Value(Interval).value_or(DefaultIntervalSeconds);
    const long count = run.Value(Count).value_or(0);
    const long maxFailures = run.Value(MaxFailures).value_or(DefaultMaxFailures);
    const auto module = OpenModule(run.operands[0], run, context);
    if (!module)
        return ExitCode::Communication;
    ModuleLink& link = module->link;
    // With --reopen, the ID tells whether the module behind a port that came back is this one.
    std::optional<std::uint16_t> watchedId;
    if (run.Has(Reopen)) {
        watchedId = link.ReadOne(RegisterMap::Register::RandomId);
        if (!watchedId) {
            context.err << "vk35ctl: " << link.LastError() << "\n";
            return ExitCode::Communication;
        }
    }

    CsvAppendFile csv;
    if (const auto path = run.Value(CsvLog)) {
        if (const std::string why = csv.Open(QString::fromStdString(*path), ValuesLogKeys()); !why.empty()) {
            context.err << "vk35ctl: " << why << "\n";
            return ExitCode::Usage;
        }
    }

    context.out << LiveLine(Labels()) << std::endl;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(interval));
    auto next = std::chrono::steady_clock::now();
    long failuresInARow = 0;
    long succeeded = 0;
    bool away = false;  // the port is lost and the watch waits for it
    for (long reading = 0; count == 0 || reading < count; ++reading) {
        if (reading)
            std::this_thread::sleep_until(next);
        // A reading slower than the interval delays the next, never bunches the ones after it.
        next = std::max(next, std::chrono::steady_clock::now()) + period;
        // Stamped when asked: an exchange that takes longer (a retry, the wait for the quiet
        // after a reply) does not move the reading off its interval.
        std::vector<std::string> row{Now()};
        if (away) {
            std::optional<std::uint16_t> foundId;
            const Comeback back = TryComeback(link, *watchedId, foundId);
            if (back == Comeback::OtherModule) {
                context.err << "vk35ctl: "
                            << Tr("watch", "watch ended: %1 now leads to the module with ID %2, not to the watched one, ID %3")
                                   .arg(DescribePort(link.Address()))
                                   .arg(*foundId)
                                   .arg(*watchedId)
                            << "\n";
                return ExitCode::Communication;
            }
            if (back == Comeback::SameModule) {
                away = false;
                failuresInARow = 0;
                context.err << "vk35ctl: "
                            << Tr("watch", "the port is back, with the same module (ID %1); the watch goes on").arg(*watchedId)
                            << "\n";
            }
        }
        std::optional<std::vector<std::uint16_t>> registers;
        if (!away)
            registers = link.Read(RegisterMap::Function::ReadHolding, RegisterMap::Register::PhysicalValue,
                                  RegisterMap::ChannelCount);
        if (registers) {
            failuresInARow = 0;
            ++succeeded;
            for (const std::uint16_t value : *registers)
                row.push_back(ReplyValues::MeasurementText(static_cast<std::int16_t>(value)));
        } else {
            // A reading missed while the port is away does not bring the watch nearer its end.
            if (!away)
                ++failuresInARow;
            row.resize(1 + RegisterMap::ChannelCount);
        }
        // The screen reads the failure in the run's language, the log file in English always.
        const Said failure =
            registers ? Said{} : InBoth([&] { return Tr("watch", "failed: %1").arg(link.LastError()).str(); });
        row.push_back(failure.shown);
        context.out << LiveLine(row) << std::endl;
        row.back() = failure.english;
        if (csv.IsOpen()) {
            if (const std::string why = csv.Append(row); !why.empty()) {
                context.err << "vk35ctl: " << Tr("watch", "watch ended: %1").arg(why) << "\n";
                return ExitCode::Usage;
            }
        }
        if (!away && link.LastOutcome().failure == Failure::PortLost) {
            if (!watchedId) {
                context.err << "vk35ctl: " << Tr("watch", "watch ended, the port is lost: %1").arg(link.LastError())
                            << "\n";
                return ExitCode::Communication;
            }
            away = true;
            context.err << "vk35ctl: "
                        << Tr("watch", "the port is lost: %1; waiting for the same module to come back")
                               .arg(link.LastError())
                        << "\n";
        }
        if (failuresInARow >= maxFailures) {
            context.err << "vk35ctl: "
                        << Tr("watch", "watch ended after %1 failed readings in a row: %2")
                               .arg(failuresInARow)
                               .arg(link.LastError())
                        << "\n";
            return ExitCode::Communication;
        }
    }
    // A log of nothing but failures proves nothing about the module.
    if (const int readings = static_cast<int>(count); succeeded == 0) {
        context.err << "vk35ctl: " << Tr("watch", "none of the %n reading(s) succeeded", nullptr, readings) << "\n";
        return ExitCode::Communication;
    }
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
