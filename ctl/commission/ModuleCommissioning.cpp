/*
 * Commissions one module that has already been located. It opens a link, runs Commission toward
 * the template with the station handed out, then writes the record and its table row, adds the
 * module to the summary and prints its result. When Commission never read the module, nothing is
 * recorded. The station then counts as not found only when every exchange met silence. The exit
 * status comes from the result, from whether communication failed and from whether the record was
 * kept.
 */
#include "ctl/commission/ModuleCommissioning.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/StopSignals.h"
#include "ctl/commission/CommissionResult.h"
#include "ctl/commission/HeardMaster.h"
#include "ctl/files/Records.h"
#include "ctl/line/StoppableMaster.h"
#include "ctl/module/ConfigFields.h"
#include "ctl/text/Tr.h"

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace Vk35Ctl {

namespace {

bool WritesCommunication(const std::vector<std::string>& written)
{
    // True when any written change starts with the name of a communication field followed by ": ".
    return std::any_of(written.begin(), written.end(), [](const std::string& change) {
        return std::any_of(ConfigFields().begin(), ConfigFields().end(), [&](const ConfigField& field) {
            return field.communication && change.rfind(field.name + ": ", 0) == 0;
        });
    });
}

// What was and was not written when a stop signal ended the module's commissioning.
void TellStop(const CommissionOutcome& outcome, const StoppableMaster& master, std::ostream& err)
{
    // The count of written changes is given, not the changes themselves.
    if (outcome.written.empty())
        err << "vk35ctl: " << Tr("commission", "stopped by a signal: nothing written") << "\n";
    else
        err << "vk35ctl: "
            << Tr("commission", "stopped; written and read back before the stop: %1 (listed above); nothing after "
                                "that was written")
                   .arg(outcome.written.size())
            << "\n";
    // A halted master that wrote communication settings leaves the module at the address where it
    // was found. A master that never halted leaves the module where commissioning ended. A halted
    // master with no communication writes earns no line.
    if (master.Halted() && WritesCommunication(outcome.written))
        err << "vk35ctl: "
            << Tr("commission", "the module was not restarted: it still runs at %1, station %2; the communication "
                                "settings written take effect at its next start")
                   .arg(DescribeLine(outcome.foundAt.line))
                   .arg(int{outcome.foundAt.station})
            << "\n";
    else if (!master.Halted())
        err << "vk35ctl: "
            << Tr("commission", "the module runs at %1, station %2")
                   .arg(DescribeLine(outcome.endedAt.line))
                   .arg(int{outcome.endedAt.station})
            << "\n";
}

}  // namespace

int CommissionModule(const ModuleAddress& address, std::optional<std::uint8_t> station,
                     const std::optional<SharedId>& sharedId, const CommissionSetup& setup, ModuleProgress& progress,
                     CommissionSummary& summary, Context& context)
{
    // The chain runs StoppableMaster over HeardMaster over the master from context. A reference to
    // the HeardMaster is taken before ownership moves, so silence can be asked about afterwards.
    auto heard = std::make_unique<HeardMaster>(context.newMaster());
    const HeardMaster& replies = *heard;
    StoppableMaster master(std::move(heard), StopRequested);
    ModuleLink link(master, address, {context.retries});
    link.OnRetry([&](const std::string& text) { progress.Step("retry", text); });
    if (const std::string why = link.Open(); !why.empty()) {
        context.err << "vk35ctl: " << why << "\n";
        return ExitCode::Communication;
    }
    // Without a new station, the module is asked to keep the station it answers at.
    const std::uint16_t handedOut = station.value_or(address.station);
    CommissionRequest request = setup.request;
    request.wanted = setup.templateConfig;
    request.wanted.SetStation(handedOut);
    progress.Step("start", Tr("commission", "to become station %1 at %2")
                               .arg(handedOut)
                               .arg(DescribeLine(*LineOf(request.wanted))));

    // The time is taken before commissioning, so the record carries when commissioning began.
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    CommissionOutcome outcome = Commission(
        link, request,
        {[&](const std::string& step, const std::string& text) { progress.Step(step, text); },
         [&](int taken, int of) { progress.Sample(taken, of); }},
        StopRequested);
    outcome.retries = link.RetriesMade();
    outcome.echoes = master.EchoesTakenOff();
    // Without a reading of the module, its reasons go to the error stream and no record is made.
    // When the run was not stopped and only silence came back, the station counts as not found.
    // Otherwise the module counts as recorded, with ID 0 and no station.
    if (!outcome.before) {
        for (const Reason& reason : outcome.reasons)
            context.err << "vk35ctl: " << ReasonLine(reason) << "\n";
        if (!outcome.stopped && replies.OnlySilence())
            summary.NotFound(address.station);
        else
            summary.Add(outcome.Result(), true, 0, std::nullopt);
        return outcome.stopped ? ExitCode::Stopped : ExitCode::Communication;
    }
    if (outcome.stopped)
        TellStop(outcome, master, context.err);
    CommissioningRecord record = MakeRecord(outcome, request,
                                            {time, setup.operatorName, QString::fromStdString(setup.portText),
                                             QString::fromStdString(address.device), setup.host});
    record.sharedId = sharedId;
    // The row is appended only after the record file was written, and it carries that file's path.
    // notKept ends up holding the first error.
    const WrittenRecord written = WriteRecord(setup.records, record);
    std::string notKept = written.error;
    if (!notKept.empty()) {
        context.err << "vk35ctl: " << Tr("commission", "no record written: %1").arg(notKept) << "\n";
    } else if (notKept = AppendRecordRow(setup.records, record, written.path, handedOut); !notKept.empty()) {
        context.err << "vk35ctl: " << Tr("commission", "no row in the commissioning table: %1").arg(notKept) << "\n";
    }
    // ID 0 is used when the module's ID was not read.
    summary.Add(outcome.Result(), notKept.empty(), outcome.before->id.value_or(0), handedOut);
    PrintResult(record, outcome.reasons, written, notKept, setup.json, context.out);
    return ExitStatusOf(outcome.Result(), outcome.CommunicationFailed(), notKept.empty());
}

}  // namespace Vk35Ctl
