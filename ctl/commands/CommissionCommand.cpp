/*
 * Turns a commission command line into a CommissionSetup and hands it to a bus run or a bench run.
 * Refusals that need no talk with the module come first, in this order: the port's device, the
 * template, whether the line can follow, and the records folder. Only after those is the port
 * locked and stop signals caught. The Stations option chooses RunBus, with Renumber passed along;
 * without it, RunBench takes the single module.
 */
#include "ctl/commands/Commands.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/cli/StopSignals.h"
#include "ctl/commands/ConfigToWrite.h"
#include "ctl/commands/GatewayFollows.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/commission/CommissionBench.h"
#include "ctl/commission/CommissionBus.h"
#include "ctl/commission/CommissionSetup.h"
#include "ctl/files/Records.h"
#include "ctl/text/Tr.h"

#include <QSysInfo>

namespace Vk35Ctl {

namespace {

// Used when the command line gives no Samples or RecordsFolder option.
constexpr int DefaultSamples = 10;
constexpr std::string_view DefaultRecords = "vk35-records";

// The template the command line names, or the exit status its refusal earns, with why on the
// error stream. Besides what apply refuses, a line this computer cannot run: the module would
// be left where nobody can confirm it.
ConfigToWrite LoadTemplate(const std::string& path, std::ostream& err)
{
    ConfigToWrite loaded = LoadConfigToWrite(path, err);
    // A template that loads but whose line LineOf cannot give becomes a refusal with no config, so
    // the caller returns that status unchanged.
    if (loaded.config && !LineOf(*loaded.config))
        return {std::nullopt,
                TellRefused({Tr("commission", "stop_bits: 1.5 cannot be confirmed, since a computer's serial port "
                                              "cannot run it")
                                 .str()},
                            err)};
    return loaded;
}

}  // namespace

int RunCommission(const Invocation& run, Context& context)
{
    CommissionSetup setup;
    // A port number of 5 gives "COM5"; with no number, the first operand is taken as it stands.
    setup.portText = run.port != 0 ? "COM" + std::to_string(run.port) : run.operands[0];
    const auto device = PortDevice(setup.portText, context);
    if (!device)
        return ExitCode::Communication;
    setup.port = {run.port, *device, run.line, run.station};
    setup.request.expectations = run.Value(Expect).value_or(Expectations{});
    setup.request.samples = run.Value(Samples).value_or(DefaultSamples);

    const ConfigToWrite loaded = LoadTemplate(run.operands[1], context.err);
    if (!loaded.config)
        return loaded.refusal;
    setup.templateConfig = *loaded.config;
    // Compares the template's line with the line the command line asks for; an error here is a
    // usage error, not a communication one.
    if (const std::string why = ServerCannotFollow(run, setup.portText, *device, LineOf(*loaded.config), run.line);
        !why.empty()) {
        context.err << "vk35ctl: " << why << "\n";
        return ExitCode::Usage;
    }
    setup.stationFrom = run.Value(Station);
    setup.records = QString::fromStdString(run.Value(RecordsFolder).value_or(std::string(DefaultRecords)));
    setup.operatorName = QString::fromStdString(run.Value(OperatorName).value_or(std::string()));
    setup.host = QSysInfo::machineHostName();
    setup.newModule = run.Has(NewModule);
    setup.batch = run.Has(Batch);
    setup.json = run.Has(Json);

    // Checked before the port is locked, so a folder that cannot take the record ends the run
    // before any module traffic.
    if (const std::string why = RecordsFolderProblem(setup.records, setup.request.samples); !why.empty()) {
        context.err << "vk35ctl: "
                    << Tr("commission", "%1; nothing is done to the module, since its record could not be kept").arg(why)
                    << "\n";
        return ExitCode::Usage;
    }

    // The lock stays in scope until this function returns, so it covers the whole bus or bench
    // run.
    const auto lock = LockPort(setup.portText, setup.port.device, context);
    if (!lock)
        return ExitCode::Communication;
    CatchStopSignals();
    OutlastLostOutput();
    if (const auto stations = run.Value(Stations))
        return RunBus(setup, *stations, run.Value(Renumber), context);
    return RunBench(setup, context);
}

}  // namespace Vk35Ctl
