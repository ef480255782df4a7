#include "ctl/commands/Commands.h"

#include "ctl/module/Commission.h"
#include "ctl/files/ConfigFile.h"
#include "ctl/commands/ExitCodes.h"
#include "ctl/commands/PortDevice.h"
#include "ctl/module/PortSearch.h"
#include "ctl/files/Records.h"
#include "ctl/commands/StopSignals.h"
#include "ctl/line/StoppableMaster.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

namespace Vk35Ctl {

namespace {

constexpr int StoppedByUser = 130;
constexpr int DefaultSamples = 10;
constexpr int BarWidth = 20;
constexpr int HighestStation = 247;
constexpr unsigned ResetDefaultBaud = 9600;
const QString DefaultRecords = QStringLiteral("vk35-records");

// Everything a run keeps from its command line.
struct Run {
    std::string portText;
    ModuleAddress port;
    ModuleConfig templateConfig;
    CommissionRequest request;
    QString records;
    QString operatorName;
    bool stationGiven = false;  // --station: count from it, not give a module the station it held
    bool batch = false;
    bool json = false;
};

void SetStation(ModuleConfig& config, std::uint16_t station)
{
    const auto& fields = ConfigFields();
    const auto field = std::find_if(fields.begin(), fields.end(), [](const ConfigField& f) {
        return f.reg == RegisterMap::Register::StationAddress;
    });
    config.values.at(static_cast<std::size_t>(field - fields.begin())) = station;
}

// Every rate of the module, the likeliest first: a new module's 9600, the cabinet's rate
// (a module commissioned before), then the rest from the fastest, whose silence costs least.
std::vector<unsigned> LikelyRatesFirst(const ModuleConfig& cabinet)
{
    std::vector<unsigned> rates;
    const auto add = [&](unsigned baud) {
        if (std::find(rates.begin(), rates.end(), baud) == rates.end())
            rates.push_back(baud);
    };
    add(ResetDefaultBaud);
    add(LineOf(cabinet)->baud);
    for (auto rate = RegisterMap::ModuleBaudRates.rbegin(); rate != RegisterMap::ModuleBaudRates.rend(); ++rate)
        add(static_cast<unsigned>(std::stoul(std::string(*rate))));
    return rates;
}

bool WritesCommunication(const std::vector<std::string>& written)
{
    return std::any_of(written.begin(), written.end(), [](const std::string& change) {
        return std::any_of(ConfigFields().begin(), ConfigFields().end(), [&](const ConfigField& field) {
            return field.communication && change.rfind(field.name + ": ", 0) == 0;
        });
    });
}

class ModuleProgress {
public:
    ModuleProgress(std::ostream& err, std::string label)
        : m_err(err), m_label(std::move(label)), m_start(std::chrono::steady_clock::now()),
          m_terminal(isatty(STDERR_FILENO) == 1)
    {
    }

    void Rename(std::string label) { m_label = std::move(label); }

    void Step(const std::string& step, const std::string& text)
    {
        char head[64];
        std::snprintf(head, sizeof head, "%-8s %7.2f s  ", step.c_str(), Elapsed());
        m_err << m_label << "  " << head << text << std::endl;
    }

    // On a terminal a bar that fills; elsewhere one line when the sampling ends.
    void Sample(int taken, int of)
    {
        if (!m_terminal && taken < of)
            return;
        const int filled = of > 0 ? taken * BarWidth / of : BarWidth;
        char head[64];
        std::snprintf(head, sizeof head, "%-8s %7.2f s  ", "sample", Elapsed());
        m_err << (m_terminal ? "\r" : "") << m_label << "  " << head << "[" << std::string(filled, '#')
              << std::string(BarWidth - filled, '.') << "] " << taken << "/" << of << (taken == of ? "\n" : "")
              << std::flush;
    }

private:
    double Elapsed() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

    std::ostream& m_err;
    std::string m_label;
    std::chrono::steady_clock::time_point m_start;
    bool m_terminal;
};

// What a run of several modules did, for the lines at its end.
class RunSummary {
public:
    // `station` is what the module was given, nothing when it was left as it was.
    void Add(ModuleResult result, std::uint16_t id, std::optional<int> station)
    {
        ++m_counts[result];
        ++m_modules;
        if (station)
            m_handedOut.push_back(std::to_string(*station) + " (ID " + std::to_string(id) + ")");
    }

    void Print(std::ostream& err) const
    {
        const auto count = [&](ModuleResult result) {
            const auto found = m_counts.find(result);
            return found == m_counts.end() ? 0 : found->second;
        };
        err << "summary: " << m_modules << (m_modules == 1 ? " module, " : " modules, ")
            << count(ModuleResult::Pass) << " passed, " << count(ModuleResult::Fail) << " failed";
        if (const int stopped = count(ModuleResult::Stopped))
            err << ", " << stopped << " stopped";
        err << "\nstations handed out: ";
        for (std::size_t i = 0; i < m_handedOut.size(); ++i)
            err << (i ? ", " : "") << m_handedOut[i];
        err << (m_handedOut.empty() ? "none\n" : "\n");
    }

private:
    int m_modules = 0;
    std::map<ModuleResult, int> m_counts;
    std::vector<std::string> m_handedOut;
};

// "step: what; next: what to try", one line for each thing that kept the module from passing.
std::string ReasonLine(const Reason& reason)
{
    return reason.step + ": " + reason.what + "; next: " + reason.next;
}

QJsonArray ReasonsJson(const std::vector<Reason>& reasons)
{
    QJsonArray list;
    for (const Reason& reason : reasons)
        list.append(QJsonObject{{"step", QString::fromStdString(reason.step)},
                                {"what", QString::fromStdString(reason.what)},
                                {"next", QString::fromStdString(reason.next)},
                                {"communication", reason.communication}});
    return list;
}

void PrintResult(const CommissioningRecord& record, const std::vector<Reason>& reasons, const WrittenRecord& written,
                 const Run& run, Context& context)
{
    if (run.json) {
        QJsonObject result{{"id", record.id},
                           {"station", record.station},
                           {"line", record.line},
                           {"result", record.result},
                           {"failed_channels", QJsonArray::fromStringList(record.failedChannels)},
                           {"problems", QJsonArray::fromStringList(record.problems)},
                           {"reasons", ReasonsJson(reasons)},
                           {"record", written.path}};
        context.out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        return;
    }
    context.out << record.result.toStdString() << " ID " << record.id << " station " << record.station << " at "
                << record.line.toStdString();
    if (!record.failedChannels.isEmpty())
        context.out << ", failed: " << record.failedChannels.join(QLatin1Char(' ')).toStdString();
    context.out << (written.path.isEmpty() ? std::string() : ", record " + written.path.toStdString()) << "\n";
    for (const Reason& reason : reasons)
        context.out << "  " << ReasonLine(reason) << "\n";
    context.out << std::flush;
}

// Commissions the module at `address`; the exit status it earns.
int CommissionModule(const ModuleAddress& address, std::optional<std::uint8_t> station, Run& run,
                     ModuleProgress& progress, RunSummary& summary, Context& context)
{
    StoppableMaster master(context.newMaster(), StopRequested);
    ModuleLink link(master, address, {context.retries});
    link.OnRetry([&](const std::string& text) { progress.Step("retry", text); });
    if (const std::string why = link.Open(); !why.empty()) {
        context.err << "vk35ctl: " << why << "\n";
        return ExitCode::Communication;
    }
    CommissionRequest request = run.request;
    request.wanted = run.templateConfig;
    SetStation(request.wanted, station.value_or(address.station));
    progress.Step("start", "to become station "
                               + std::to_string(request.wanted.ValueOf(RegisterMap::Register::StationAddress)) + " at "
                               + DescribeLine(*LineOf(request.wanted)));

    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    CommissionOutcome outcome = Commission(
        link, request,
        {[&](const std::string& step, const std::string& text) { progress.Step(step, text); },
         [&](int taken, int of) { progress.Sample(taken, of); }},
        StopRequested);
    outcome.retries = link.RetriesMade();
    const auto handedOut = request.wanted.ValueOf(RegisterMap::Register::StationAddress);
    if (!outcome.before) {
        for (const Reason& reason : outcome.reasons)
            context.err << "vk35ctl: " << ReasonLine(reason) << "\n";
        summary.Add(outcome.Result(), 0, std::nullopt);
        return outcome.stopped ? StoppedByUser : ExitCode::Communication;
    }
    summary.Add(outcome.Result(), outcome.before->id.value_or(0), handedOut);
    if (outcome.stopped) {
        if (outcome.written.empty())
            context.err << "vk35ctl: stopped by a signal: nothing written\n";
        else
            context.err << "vk35ctl: stopped; written and read back before the stop: " << outcome.written.size()
                        << " (listed above); nothing after that was written\n";
        if (master.Halted() && WritesCommunication(outcome.written))
            context.err << "vk35ctl: the module was not restarted: it still runs at " << DescribeLine(outcome.foundAt.line)
                        << ", station " << int{outcome.foundAt.station}
                        << "; the communication settings written take effect at its next start\n";
        else if (!master.Halted())
            context.err << "vk35ctl: the module runs at " << DescribeLine(outcome.endedAt.line) << ", station "
                        << int{outcome.endedAt.station} << "\n";
    }
    const CommissioningRecord record = MakeRecord(outcome, request,
                                                  {time, run.operatorName, QString::fromStdString(run.portText),
                                                   QString::fromStdString(address.device)});
    WrittenRecord written = WriteRecord(run.records, record);
    bool kept = !written.path.isEmpty();
    if (!kept) {
        context.err << "vk35ctl: no record written: " << written.error << "\n";
    } else if (const std::string why = AppendRecordRow(run.records, record, written.path, handedOut); !why.empty()) {
        context.err << "vk35ctl: no row in the commissioning table: " << why << "\n";
        kept = false;
    }
    PrintResult(record, outcome.reasons, written, run, context);
    switch (outcome.Result()) {
    case ModuleResult::Pass: return kept ? ExitCode::Done : ExitCode::Usage;
    case ModuleResult::Fail:
        if (outcome.CommunicationFailed())
            return ExitCode::Communication;
        return kept ? ExitCode::Differs : ExitCode::Usage;
    case ModuleResult::Stopped: break;
    }
    return StoppedByUser;
}

// The worse of two exit statuses: a stop over a failure over a verification.
int Worse(int a, int b)
{
    const auto rank = [](int status) {
        return status == StoppedByUser ? 4 : status == ExitCode::Communication ? 3 : status == ExitCode::Usage ? 2 : status;
    };
    return rank(a) >= rank(b) ? a : b;
}

// Asks for the next module; false when the user (or the end of the input) says to end.
bool NextModuleWanted(Context& context)
{
    context.err << "connect the next module, Enter to go on, q to end: " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer) || StopRequested()) {
        context.err << "\n";
        return false;
    }
    return answer != "q" && answer != "Q";
}

// What the search tried, and where to look next, when no module answered it.
void TellNoModule(const SearchPlan& plan, const Run& run, Context& context)
{
    std::string rates;
    for (const unsigned rate : plan.rates)
        rates += (rates.empty() ? "" : ", ") + std::to_string(rate);
    context.err << "vk35ctl: no module answers on " << run.portText << " (" << run.port.device << "): tried " << rates
                << " baud, each at 8 " << plan.line.parity << " " << plan.line.stopBits
                << ", asking station 0, which any one module answers\n"
                << "vk35ctl: next: vk35ctl doctor " << run.portText
                << " looks at the line and the module; an adapter that holds replies back needs a larger "
                   "--timeout-margin ("
                << DefaultTimeoutMargin.count() << " ms unless given)\n";
}

int RunBench(Run& run, Context& context)
{
    int status = ExitCode::Done;
    RunSummary summary;
    const int first = run.templateConfig.ValueOf(RegisterMap::Register::StationAddress);
    // A module left on the cable is not taken for the next one.
    std::map<std::uint16_t, int> doneThisRun;
    do {
        const SearchPlan plan{{run.port.port}, LikelyRatesFirst(run.templateConfig), {}, run.port.line};
        ModuleProgress progress(context.err, run.portText);
        progress.Step("find", "looking for a module at every rate");
        const SearchResult found = SearchPorts(
            plan, [&](int) { return run.port.device; }, context.newMaster);
        if (StopRequested()) {
            context.err << "vk35ctl: stopped by a signal: nothing written\n";
            return Worse(status, StoppedByUser);
        }
        if (found.modules.empty()) {
            for (const std::string& note : found.notes)
                context.err << "vk35ctl: " << note << "\n";
            TellNoModule(plan, run, context);
            status = Worse(status, ExitCode::Communication);
            continue;
        }
        const FoundModule& module = found.modules.front();
        if (const auto done = doneThisRun.find(module.id); done != doneThisRun.end()) {
            progress.Step("found", "ID " + std::to_string(module.id) + ", done a moment ago as station "
                                       + std::to_string(done->second) + ": connect the next module");
            continue;
        }
        // A module keeps the station it was handed before, whatever its verdict then, unless
        // --station names where to count from.
        const Reservation reserved =
            ReserveStation(run.records, module.id, first, HighestStation, !run.stationGiven,
                           {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), run.operatorName,
                            QString::fromStdString(run.portText), QString::fromStdString(run.port.device)});
        if (!reserved.station) {
            context.err << "vk35ctl: no station handed out: " << reserved.error << "\n";
            return Worse(status, ExitCode::Usage);
        }
        ModuleAddress address = run.port;
        address.line.baud = module.baud;
        address.station = module.station;
        progress.Step("found", "ID " + std::to_string(module.id) + " at " + DescribeLine(address.line) + ", station "
                                   + std::to_string(module.station));
        progress.Rename(run.portText + " ID " + std::to_string(module.id));
        doneThisRun[module.id] = *reserved.station;
        status = Worse(status, CommissionModule(address, static_cast<std::uint8_t>(*reserved.station), run, progress,
                                                summary, context));
    } while (run.batch && !StopRequested() && NextModuleWanted(context));
    if (run.batch)
        summary.Print(context.err);
    if (doneThisRun.empty() && status == ExitCode::Done)
        status = ExitCode::Communication;
    return status;
}

int RunBus(Run& run, const std::vector<int>& stations, std::optional<int> renumber, Context& context)
{
    int status = ExitCode::Done;
    RunSummary summary;
    for (std::size_t i = 0; i < stations.size() && !StopRequested(); ++i) {
        ModuleAddress address = run.port;
        address.station = static_cast<std::uint8_t>(stations[i]);
        std::optional<std::uint8_t> station;
        if (renumber)
            station = static_cast<std::uint8_t>(*renumber + static_cast<int>(i));
        ModuleProgress progress(context.err, run.portText + " station " + std::to_string(stations[i]));
        status = Worse(status, CommissionModule(address, station, run, progress, summary, context));
    }
    summary.Print(context.err);
    return status;
}

}  // namespace

int RunCommission(const Invocation& run, Context& context)
{
    Run setup;
    setup.portText = "COM" + std::to_string(*PortNumber(run.operands[0]));
    const auto device = PortDevice(setup.portText, context);
    if (!device)
        return ExitCode::Communication;
    setup.port = {*PortNumber(run.operands[0]), *device, run.line, run.station};

    std::istringstream expectations(run.Value("--expect"));
    for (std::string one; std::getline(expectations, one);) {
        if (const std::string why = AddExpectation(one, setup.request.expectations); !why.empty()) {
            context.err << "vk35ctl: " << why << "\n";
            return ExitCode::Usage;
        }
    }
    setup.request.samples = run.Has("--samples") ? static_cast<int>(*WholeNumberOf(run.Value("--samples"))) : DefaultSamples;

    LoadedConfig loaded = LoadConfig(QString::fromStdString(run.operands[1]));
    if (!loaded.config) {
        context.err << "vk35ctl: " << loaded.error << "\n";
        return ExitCode::Usage;
    }
    if (!loaded.refusals.empty() || !LineOf(*loaded.config)) {
        for (const std::string& refusal : loaded.refusals)
            context.err << "vk35ctl: refused " << refusal << "\n";
        if (loaded.refusals.empty())
            context.err << "vk35ctl: refused stop_bits: 1.5 cannot be confirmed, since a computer's serial port "
                           "cannot run it\n";
        context.err << "vk35ctl: nothing written\n";
        return ExitCode::Differs;
    }
    setup.templateConfig = *loaded.config;
    if (run.Has("--station")) {
        SetStation(setup.templateConfig, static_cast<std::uint16_t>(*WholeNumberOf(run.Value("--station"))));
    }
    setup.stationGiven = run.Has("--station");
    setup.records = run.Has("--records") ? QString::fromStdString(run.Value("--records")) : DefaultRecords;
    setup.operatorName = QString::fromStdString(run.Value("--operator"));
    setup.batch = run.Has("--batch");
    setup.json = run.Has("--json");

    if (const std::string why = RecordsFolderProblem(setup.records, setup.request.samples); !why.empty()) {
        context.err << "vk35ctl: " << why << "; nothing is done to the module, since its record could not be kept\n";
        return ExitCode::Usage;
    }

    const auto lock = LockPort(setup.portText, setup.port.device, context);
    if (!lock)
        return ExitCode::Communication;
    CatchStopSignals();
    if (run.Has("--stations")) {
        const std::optional<int> renumber =
            run.Has("--renumber") ? std::optional<int>(static_cast<int>(*WholeNumberOf(run.Value("--renumber")))) : std::nullopt;
        return RunBus(setup, *NumberList(run.Value("--stations"), 1, 255), renumber, context);
    }
    return RunBench(setup, context);
}

}  // namespace Vk35Ctl
