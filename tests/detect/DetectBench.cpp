// Times the auto-search in the real window against vk35-sim and a silent pseudo-terminal,
// and sets each time beside the schedule of the waits alone and the least time the probes and
// their replies (where one can come) take on the wire. Run by scripts/bench-detect.sh.

#include "detect/TryWait.h"
#include "protocol/ModbusFrames.h"
#include "rtuline/LineTiming.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

const Module1::Bytes Probe = Module1::AppendCrc({0x00, 0x03, 0x00, 0x00, 0x00, 0x05});
constexpr int Runs = 3;
constexpr int FirstStepMs = 300;
constexpr int NextStepMs = 10;
constexpr int SettleMs = 50;
constexpr int ReplySettleMs = 300;
constexpr int PortsWithoutDevice = 15;

struct Timing {
    double searchMs = 0;
    qint64 longestEventWaitMs = 0;
};

Timing Search(WindowHarness& h)
{
    Timing timing;
    QEventLoop loop;
    QTimer poster;
    poster.setTimerType(Qt::PreciseTimer);
    poster.setInterval(5);
    QElapsedTimer clock;
    QObject::connect(&poster, &QTimer::timeout, &loop, [&] {
        QElapsedTimer posted;
        posted.start();
        QMetaObject::invokeMethod(
            &loop, [&timing, posted] { timing.longestEventWaitMs = std::max(timing.longestEventWaitMs, posted.elapsed()); },
            Qt::QueuedConnection);
        if (h.Monitor().contains(QStringLiteral("检测完成!"))) {
            timing.searchMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    poster.start();
    clock.start();
    h.Button("Command1")->click();
    loop.exec();
    return timing;
}

// 8 N 1, as the search probes.
RtuLine::Framing EightN1(int baud)
{
    return {static_cast<unsigned>(baud), RtuLine::Parity::None, 1};
}

double WireMs(int baud, std::size_t bytes)
{
    return std::chrono::duration<double, std::milli>(RtuLine::WireTime(EightN1(baud), static_cast<double>(bytes))).count();
}

double FrameGapMs(int baud)
{
    return std::chrono::duration<double, std::milli>(RtuLine::FrameGap(EightN1(baud))).count();
}

// The waits of the original schedule: 4.5 times the probe's time on the wire, 100 ms at least.
int OriginalWaitMs(int baud)
{
    const double ms = (static_cast<double>(Probe.size() - 1) * 10 + 10) / baud * 4.5 * 1000;
    return std::max(100, static_cast<int>(std::lround(ms)));
}

// The ports without a device, each given up at its first rate.
int UnopenableMs()
{
    return PortsWithoutDevice * NextStepMs;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void NothingToFind()
{
    std::vector<double> times;
    qint64 longestWait = 0;
    for (int run = 0; run < Runs; ++run) {
        WindowHarness::ClearSettings();
        WindowHarness h;
        h.MapPort(1);
        h.Create();
        const Timing timing = Search(h);
        times.push_back(timing.searchMs);
        longestWait = std::max(longestWait, timing.longestEventWaitMs);
    }

    double ourSchedule = FirstStepMs + NextStepMs + UnopenableMs();
    for (int baud : cAutoComm::BaudList) {
        if (baud == 56000)
            continue;
        ourSchedule += SettleMs + TryWait::WaitMs(Probe, baud) + NextStepMs;
    }
    double originalSchedule = FirstStepMs + NextStepMs + UnopenableMs();
    for (int baud : cAutoComm::BaudList) {
        if (baud == 56000)
            break;
        originalSchedule += OriginalWaitMs(baud) + NextStepMs;
    }
    // No reply comes on a silent port; the least a search can do is send each probe and
    // listen for as long as its reply would have taken to come back.
    double probes = 0;
    double listening = 0;
    for (int baud : cAutoComm::BaudList) {
        if (baud == 56000)
            continue;
        probes += WireMs(baud, Probe.size());
        listening += WireMs(baud, Probe.size() + ModbusFrames::ReplyLength(Probe)) + FrameGapMs(baud);
    }
    const double measured = Median(times);
    std::printf("Nothing to find, COM1 open and silent (10 probes sent, 56000 refused), COM2..COM16 absent:\n");
    std::printf("  measured %.0f ms (median of %d); schedule of the waits %.0f ms (ratio %.2f)\n", measured, Runs,
                ourSchedule, measured / ourSchedule);
    std::printf("  the original schedule: %.0f ms, 8 probes, gives up COM1 at 56000 (ratio %.2f)\n", originalSchedule,
                measured / originalSchedule);
    std::printf("  the 10 probes on the wire (no reply comes): %.0f ms (ratio %.1f)\n", probes, measured / probes);
    std::printf("  the least listening: each probe, its silence and a reply's time on the wire, %.0f ms (ratio %.1f)\n",
                listening, measured / listening);
    std::printf("  longest wait of a queued event during the search: %lld ms\n", static_cast<long long>(longestWait));
}

void FindAtCom16At115200()
{
    std::vector<double> times;
    qint64 longestWait = 0;
    for (int run = 0; run < Runs; ++run) {
        SimProcess sim({"--baud", "115200", "--address", "1", "--quiet"});
        WindowHarness::ClearSettings();
        AppSettings().setValue(QStringLiteral("Ports/COM16"), QString::fromStdString(sim.DevicePath()));
        WindowHarness h;
        h.Create();
        const Timing timing = Search(h);
        if (!h.Monitor().contains(QStringLiteral("完成检测: COM-16, 波特率 = 115200, 通讯正常"))) {
            std::printf("The module at COM16, 115200 was not found:\n%s\n", qPrintable(h.Monitor()));
            return;
        }
        times.push_back(timing.searchMs);
        longestWait = std::max(longestWait, timing.longestEventWaitMs);
        sim.Stop(SIGTERM);
    }

    double ourSchedule = FirstStepMs + UnopenableMs() + ReplySettleMs;
    double wire = 0;
    for (int baud : cAutoComm::BaudList) {
        if (baud == 56000) {
            ourSchedule += NextStepMs;
            continue;
        }
        ourSchedule += SettleMs + (baud == 115200 ? 0 : TryWait::WaitMs(Probe, baud) + NextStepMs);
        // Only the module's rate brings a reply; before it each probe is listened to for as
        // long as its reply would have taken.
        wire += WireMs(baud, Probe.size() + ModbusFrames::ReplyLength(Probe)) + FrameGapMs(baud);
    }
    const double measured = Median(times);
    std::printf("A module at COM16, 115200 (COM1..COM15 absent; 11 tries on COM16):\n");
    std::printf("  measured %.0f ms (median of %d); schedule of the waits up to the reply %.0f ms (ratio %.2f)\n",
                measured, Runs, ourSchedule, measured / ourSchedule);
    std::printf("  the original schedule never reaches it: COM16 is given up at 56000\n");
    std::printf("  the least listening: 10 probes, their silences and replies' time on the wire, the last one "
                "answered: %.0f ms (ratio %.1f)\n",
                wire, measured / wire);
    std::printf("  longest wait of a queued event during the search: %lld ms\n", static_cast<long long>(longestWait));
}

}  // namespace

void WaitsPerRate()
{
    std::printf("Wait of one try, ms (rate: this search / the original; probe and reply on the wire):\n");
    for (int baud : cAutoComm::BaudList) {
        if (baud == 56000)
            continue;
        std::printf("  %6d: %5d / %5d; %6.1f\n", baud, TryWait::WaitMs(Probe, baud), OriginalWaitMs(baud),
                    WireMs(baud, Probe.size() + ModbusFrames::ReplyLength(Probe)));
    }
}

int main(int argc, char* argv[])
{
    TempSettings settings;
    QApplication app(argc, argv);
    WaitsPerRate();
    NothingToFind();
    FindAtCom16At115200();
    return 0;
}
