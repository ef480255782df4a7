/*
 * Runs commissioning on the bench, one module per pass. Each pass searches the setup's port at
 * every rate, in the order ModuleLine::SearchOrder gives from the template's baud. It reserves a
 * station in the records for the first module found, tells the console what the table already held
 * for that ID, and hands the module to CommissionModule. The loop runs once, or with --batch until
 * a stop signal or NextModuleWanted ends it. Each pass's status is folded into the run's through
 * WorseExitStatus.
 */
#include "ctl/commission/CommissionBench.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/StopSignals.h"
#include "ctl/commission/CommissionSummary.h"
#include "ctl/commission/ModuleCommissioning.h"
#include "ctl/commission/ModuleProgress.h"
#include "ctl/commission/NextModulePrompt.h"
#include "ctl/files/Records.h"
#include "ctl/module/PortSearch.h"
#include "ctl/module/ServerScan.h"
#include "ctl/text/Tr.h"
#include "protocol/ModuleLine.h"

#include <QDateTime>

#include <iostream>
#include <map>

namespace Vk35Ctl {

namespace {

// What the search tried, and where to look next, when no module answered it.
void TellNoModule(const SearchPlan& plan, const CommissionSetup& setup, std::ostream& err)
{
    // Joins the rates tried with commas, so 9600 and 19200 give "9600, 19200".
    std::string rates;
    for (const unsigned rate : plan.rates)
        rates += (rates.empty() ? "" : ", ") + std::to_string(rate);
    // The framing is printed as 8 data bits with the parity character and stop bits from
    // plan.line, so the message shows the framing that was searched as well as the rates.
    err << "vk35ctl: "
        << Tr("commission", "no module answers on %1 (%2): tried %3 baud, each at 8 %4 %5, asking station 0, which "
                            "any one module answers")
               .arg(setup.portText)
               .arg(setup.port.device)
               .arg(rates)
               .arg(std::string(1, plan.line.parity))
               .arg(plan.line.stopBits)
        << "\nvk35ctl: "
        << Tr("commission", "next: vk35ctl doctor %1 looks at the line and the module; an adapter that holds replies "
                            "back needs a larger --timeout-margin (%2 ms unless given)")
               .arg(setup.portText)
               .arg(DefaultTimeoutMargin.count())
        << "\n";
}

// "11 (handed out on bench-2)", "11 (handed out here)", or "11" from a table that did not keep hosts.
std::string HeldText(const HeldStation& held, const QString& host)
{
    // A table that kept no host gives the bare number. Otherwise the host is compared with this
    // computer's name to choose between "here" and naming the host.
    if (held.host.isEmpty())
        return std::to_string(held.station);
    if (held.host == host)
        return Tr("commission", "%1 (handed out here)").arg(held.station);
    return Tr("commission", "%1 (handed out on %2)").arg(held.station).arg(held.host);
}

// What the table said of the module's ID, on the console; what the record keeps of it.
std::optional<SharedId> TellSharedId(const Reservation& reserved, std::uint16_t id, const CommissionSetup& setup,
                                     ModuleProgress& progress)
{
    // With --new-module, an ID that already holds a station means a second module sharing the ID.
    if (setup.newModule) {
        // No earlier station for the ID means nothing is shared: the record keeps nothing, and the
        // flag made no difference.
        if (reserved.heldBefore.empty()) {
            progress.Step("found", Tr("commission", "ID %1 holds no station yet: it gets one as any new module does, "
                                                    "with or without --new-module")
                                       .arg(id));
            return std::nullopt;
        }
        // The earlier holdings are joined with commas, e.g. "11 (handed out here), 14 (handed out
        // on bench-2)".
        std::string held;
        for (const HeldStation& station : reserved.heldBefore)
            held += (held.empty() ? "" : ", ") + HeldText(station, setup.host);
        progress.Step("found", Tr("commission", "ID %1 holds station %2 already: this is another module with the same "
                                                "ID (--new-module), given station %3 of its own")
                                   .arg(id)
                                   .arg(held)
                                   .arg(*reserved.station));
        // The flag is true on this path and false on the one below, which tells a second module
        // apart from the same module seen again.
        return SharedId{reserved.heldBefore, true};
    }
    const std::optional<HeldStation>& same = reserved.sameModule;
    // Without --new-module, nothing is said or kept in three cases: the ID held no station, the
    // table kept no host for it, or it was handed out on this computer. Only a station handed out
    // on another host earns the warning.
    if (!same || same->host.isEmpty() || same->host == setup.host)
        return std::nullopt;
    progress.Step("found", Tr("commission", "ID %1 already holds station %2, handed out on %3 at %4: taken as the "
                                            "same module; if it is another module with the same ID, stop and run "
                                            "again with --new-module")
                               .arg(id)
                               .arg(same->station)
                               .arg(same->host)
                               .arg(same->time));
    // The record keeps the single earlier holding, taken as this same module.
    return SharedId{{*same}, false};
}

}  // namespace

int RunBench(const CommissionSetup& setup, Context& context)
{
    int status = ExitCode::Done;
    CommissionSummary summary;
    // Counting starts at --station when given, or else at the station the template sets.
    // LastStationFrom(first) gives the top of the range passed to ReserveStation.
    const int first = setup.stationFrom.value_or(setup.templateConfig.ValueOf(RegisterMap::Register::StationAddress));
    // A module left on the cable is not taken for the next one.
    std::map<std::uint16_t, int> doneThisRun;
    do {
        // The plan covers only the setup's port and uses the setup's framing. Rates are tried from
        // the template's baud outward, in the order SearchOrder gives.
        const SearchPlan plan{{setup.port.port}, ModuleLine::SearchOrder(LineOf(setup.templateConfig)->baud), {}, setup.port.line};
        ModuleProgress progress(context.err, setup.portText);
        progress.Step("find", Tr("commission", "looking for a module at every rate"));
        const SearchResult found = SearchPortsAndServers(
            plan, setup.port.line.baud, {{setup.port.port, QString::fromStdString(setup.port.device)}},
            context.newMaster);
        // This is checked right after the search. A signal during the search then ends the run
        // before any station is reserved or anything is written, and Stopped is folded into what
        // earlier modules earned.
        if (StopRequested()) {
            context.err << "vk35ctl: " << Tr("commission", "stopped by a signal: nothing written") << "\n";
            return WorseExitStatus(status, ExitCode::Stopped);
        }
        // When nothing answered, the search's own notes print first, then what was tried. The
        // status turns to Communication, but continue jumps to the while condition: with --batch
        // the user can connect a module and try again, and without it the run ends.
        if (found.modules.empty()) {
            for (const std::string& note : found.notes)
                context.err << "vk35ctl: " << note << "\n";
            TellNoModule(plan, setup, context.err);
            status = WorseExitStatus(status, ExitCode::Communication);
            continue;
        }
        // Only the first module found is commissioned in a pass.
        const FoundModule& module = found.modules.front();
        // An ID already done in this run is skipped and the status is left as it was. Without
        // --batch, the while condition then ends the run.
        if (const auto done = doneThisRun.find(module.id); done != doneThisRun.end()) {
            progress.Step("found", Tr("commission", "ID %1, done a moment ago as station %2: connect the next module")
                                       .arg(module.id)
                                       .arg(done->second));
            continue;
        }
        // A module keeps the station it was handed before, whatever its verdict then, unless
        // --station names where to count from.
        const Reservation reserved = ReserveStation(
            setup.records,
            {module.id, first, LastStationFrom(first), !setup.stationFrom, setup.newModule, module.station},
            {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), setup.operatorName,
             QString::fromStdString(setup.portText), QString::fromStdString(setup.port.device), setup.host});
        // A reservation without a station ends the whole run with Usage, even in batch mode, on
        // top of what earlier modules earned.
        if (!reserved.station) {
            context.err << "vk35ctl: " << Tr("commission", "no station handed out: %1").arg(reserved.error) << "\n";
            return WorseExitStatus(status, ExitCode::Usage);
        }
        // The module is addressed at the rate and station it answered on. The rest of the address
        // comes from the setup.
        ModuleAddress address = setup.port;
        address.line.baud = module.baud;
        address.station = module.station;
        progress.Step("found", Tr("commission", "ID %1 at %2, station %3")
                                   .arg(module.id)
                                   .arg(DescribeLine(address.line))
                                   .arg(int{module.station}));
        // From here on, the progress lines name the module by port and ID, e.g. "COM3 ID 42".
        progress.Rename(setup.portText + " ID " + std::to_string(module.id));
        const std::optional<SharedId> sharedId = TellSharedId(reserved, module.id, setup, progress);
        // The module is marked done before it is commissioned. A module that fails and stays on
        // the cable is then not commissioned again in this run.
        doneThisRun[module.id] = *reserved.station;
        // The reserved station is narrowed to std::uint8_t for the module.
        status = WorseExitStatus(status, CommissionModule(address, static_cast<std::uint8_t>(*reserved.station),
                                                          sharedId, setup, progress, summary, context));
    } while (setup.batch && !StopRequested() && NextModuleWanted(std::cin, context.err));
    // Only a batch gets the summary. A single module's result is printed by CommissionModule
    // itself.
    if (setup.batch)
        summary.Print(context.err);
    // A run that gave no module a station never ends as Done.
    if (doneThisRun.empty() && status == ExitCode::Done)
        status = ExitCode::Communication;
    return status;
}

}  // namespace Vk35Ctl
