#include "SimProcess.h"
#include "TempSettings.h"
#include "WindowHarness.h"

#include <csignal>

namespace {

// The frame of the last "接收: " entry in the monitor, if any.
std::optional<Module1::Bytes> LastReceivedFrame(const QString& monitor)
{
    const QStringList lines = monitor.split(QLatin1Char('\n'));
    const auto at = lines.lastIndexOf(QStringLiteral("接收: "));
    if (at < 0 || at + 1 >= lines.size())
        return std::nullopt;
    return Module1::HexTextToBytes(lines[at + 1].toStdString());
}

}  // namespace

// The window's command cycle against the simulated module on a pseudo-terminal.
class SimulatorEndToEndTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<WindowHarness> h;

private slots:
    void init()
    {
        sim = std::make_unique<SimProcess>(std::vector<std::string>{"--baud", "9600", "--address", "1", "--quiet"});
        WindowHarness::ClearSettings();
        AppSettings().setValue("Ports/COM1", QString::fromStdString(sim->DevicePath()));
        h = std::make_unique<WindowHarness>();
        h->Create();
    }

    void cleanup()
    {
        h.reset();
        QCOMPARE(sim->Stop(SIGTERM), 0);
        sim.reset();
    }

    void aReadIsAnsweredAndLogged()
    {
        h->Open("COM1", "9600");
        h->window->SendCommand("01 03 00 28 00 01");
        QTRY_VERIFY_WITH_TIMEOUT(LastReceivedFrame(h->Monitor()).has_value(), 5000);
        const Module1::Bytes reply = *LastReceivedFrame(h->Monitor());
        QCOMPARE(reply.size(), std::size_t{7});
        QCOMPARE((Module1::Bytes{reply[0], reply[1], reply[2]}), (Module1::Bytes{0x01, 0x03, 0x02}));
        QVERIFY(Module1::CheckFrameCrc(reply, 7));
    }

    void aWriteIsEchoed()
    {
        h->Open("COM1", "9600");
        h->window->SendCommand("00 06 00 3C 03 E8");
        QTRY_VERIFY_WITH_TIMEOUT(LastReceivedFrame(h->Monitor()).has_value(), 5000);
        const Module1::Bytes echo = Module1::AppendCrc({0x00, 0x06, 0x00, 0x3C, 0x03, 0xE8});
        QCOMPARE(*LastReceivedFrame(h->Monitor()), echo);
    }

    void atAnotherRateTheModuleIsSilent()
    {
        h->Open("COM1", "19200");
        h->window->SendCommand("01 03 00 28 00 01");
        QTest::qWait(1500);
        QVERIFY(!h->Monitor().contains("接收"));
    }
};

QTEST_MAIN(SimulatorEndToEndTest)
#include "SimulatorEndToEndTest.moc"
