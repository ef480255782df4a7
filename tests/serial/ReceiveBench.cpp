// The tool's receive path against a babbling and a vanishing device on a pseudo-terminal:
// the resident size around a flood, how long the tool stays deaf after a burst, and the CPU
// it burns once the device has hung up with a backlog. Prints one line per figure.
#include "rtuline/LineTiming.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

const QByteArray ReplyCh1 = QByteArray::fromHex("01030200FA3807");
const QString ReplyCh1Text = QStringLiteral("01 03 02 00 FA 38 07");
constexpr qint64 Burst = 300000;
constexpr qint64 FloodBytes = 100LL * 1024 * 1024;
constexpr int LimitMs = 60000;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A device that never waits: writes as fast as the line takes bytes, the tool running in between.
void Flood(Pty& line, qint64 total)
{
    const QByteArray chunk(65536, '\x55');
    qint64 sent = 0;
    while (sent < total) {
        sent += line.TryWrite(chunk.constData(), qMin<qint64>(chunk.size(), total - sent));
        QCoreApplication::processEvents();
    }
}

struct Session {
    WindowHarness h;
    Pty* line = nullptr;

    Session()
    {
        WindowHarness::ClearSettings();
        line = &h.MapPort(1);
        h.Create();
        h.Open("COM1", "9600");
        h.window->SendCommand("01 03 00 28 00 01");
        line->Read(8, 5000);
        QTest::qWait(300);
    }
};

void MeasureFlood()
{
    Session s;
    const long before = ResidentKb();
    QElapsedTimer clock;
    clock.start();
    Flood(*s.line, FloodBytes);
    const qint64 floodMs = clock.elapsed();
    const long after = ResidentKb();
    QTest::qWait(2000);
    std::printf("flood of %lld MB took %lld ms; resident size %ld kB before, %ld kB right after, %ld kB 2 s later\n",
                FloodBytes >> 20, floodMs, before, after, ResidentKb());
}

void MeasureHearingAfterBurst()
{
    // The least a reply can take to be heard: its own time on the wire at 9600 baud, 8 N 1,
    // and the 3.5-character silence that ends it.
    const RtuLine::Framing line{9600, RtuLine::Parity::None, 1};
    const double limitMs =
        std::chrono::duration<double, std::milli>(RtuLine::WireTime(line, ReplyCh1.size()) + RtuLine::FrameGap(line))
            .count();
    Session s;
    Flood(*s.line, Burst);
    QElapsedTimer sinceBurst;
    sinceBurst.start();
    // The device answers every 700 ms, a little more than one command cycle.
    constexpr qint64 ReplyEveryMs = 700;
    qint64 nextReply = ReplyEveryMs;
    qint64 firstSentMs = -1;
    int sent = 0;
    while (!s.h.Monitor().contains(ReplyCh1Text) && sinceBurst.elapsed() < LimitMs) {
        if (sinceBurst.elapsed() >= nextReply) {
            s.line->Write(ReplyCh1);
            if (firstSentMs < 0)
                firstSentMs = sinceBurst.elapsed();
            ++sent;
            nextReply += ReplyEveryMs;
        }
        QTest::qWait(1);
    }
    if (!s.h.Monitor().contains(ReplyCh1Text)) {
        std::printf("%lld-byte burst: no reply logged within %d ms (gave up)\n", Burst, LimitMs);
        return;
    }
    const qint64 hearingMs = sinceBurst.elapsed() - firstSentMs;
    std::printf("%lld-byte burst: the first reply after it (sent %lld ms after the burst, one every %lld ms) logged "
                "%lld ms after it was sent, %d sent by then; limit %.1f ms (reply on the wire and its silence), "
                "ratio %.0f\n",
                Burst, firstSentMs, ReplyEveryMs, hearingMs, sent, limitMs, static_cast<double>(hearingMs) / limitMs);
}

void MeasureHangUpWithBacklog()
{
    Session s;
    Flood(*s.line, Burst);
    s.line->HangUp();
    QElapsedTimer clock;
    clock.start();
    const double cpuAtHangUp = CpuSeconds();
    while (s.h.messages.empty() && clock.elapsed() < LimitMs)
        QTest::qWait(5);
    const qint64 reportedMs = clock.elapsed();
    const double cpuUntilReport = CpuSeconds() - cpuAtHangUp;
    const double cpuAtReport = CpuSeconds();
    QTest::qWait(2000);
    const double cpuAfter = CpuSeconds() - cpuAtReport;
    std::printf("hang-up after a %lld-byte burst: loss reported after %lld ms%s, CPU %.0f %% until then, "
                "%.1f %% in the 2 s after\n",
                Burst, reportedMs, s.h.messages.empty() ? " (never: gave up)" : "",
                reportedMs > 0 ? 100.0 * cpuUntilReport * 1000.0 / static_cast<double>(reportedMs) : 0.0,
                100.0 * cpuAfter / 2.0);
}

}  // namespace

int main(int argc, char* argv[])
{
    const TempSettings settings;
    QApplication app(argc, argv);
    MeasureHearingAfterBurst();
    MeasureHangUpWithBacklog();
    MeasureFlood();
    return 0;
}
