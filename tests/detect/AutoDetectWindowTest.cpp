#include "tests/detect/LinePeer.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>

#include <csignal>

namespace {

const std::vector<int> SearchRates{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200};
constexpr int LastPort = 16;
const QString ReplyPlaceholder = QStringLiteral("    <the module's reply>");

QString PortAndRate(int port, int rate)
{
    return QStringLiteral("COM-%1, 波特率 = %2").arg(port).arg(rate);
}

QString StartLine(int port, int rate)
{
    return QStringLiteral("开始检测: ") + PortAndRate(port, rate);
}

QString EndLine(int port, int rate, bool ok)
{
    return QStringLiteral("完成检测: ") + PortAndRate(port, rate) + (ok ? ", 通讯正常" : ", 通讯超时");
}

// Tries at these rates on one port, none answered.
QStringList Unanswered(int port, const std::vector<int>& rates)
{
    QStringList lines;
    for (int rate : rates)
        lines << StartLine(port, rate) << EndLine(port, rate, false);
    return lines;
}

// A port that cannot be opened is given up after its first rate.
QStringList NotOpenable(int fromPort, int toPort)
{
    QStringList lines;
    for (int port = fromPort; port <= toPort; ++port)
        lines += Unanswered(port, {300});
    return lines;
}

// COM1 opens but brings no answer at any rate; no other port opens.
QStringList NothingFoundWithCom1Open()
{
    return Unanswered(1, SearchRates) + NotOpenable(2, LastPort) + QStringList{"检测完成!", ""};
}

std::vector<int> RatesBelow(int rate)
{
    std::vector<int> below;
    for (int r : SearchRates)
        if (r < rate)
            below.push_back(r);
    return below;
}

// The monitor's lines after its start-up notice, with a well-formed reply to the probe
// (from station 0, function 03, ten data bytes, right CRC) shown as a placeholder, as its
// data drift.
QStringList SearchLog(const QString& monitor)
{
    QStringList lines = monitor.split(QLatin1Char('\n')).mid(2);
    static const QRegularExpression replyLine(QStringLiteral("^    00 03 0A( [0-9A-F]{2}){12}$"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != QStringLiteral("收到: ") || !replyLine.match(lines[i + 1]).hasMatch())
            continue;
        const auto reply = Module1::HexTextToBytes(lines[i + 1].trimmed().toStdString());
        if (reply && Module1::CheckFrameCrc(*reply, static_cast<int>(reply->size())))
            lines[i + 1] = ReplyPlaceholder;
    }
    return lines;
}

}  // namespace

// The hidden "自动查找" of the real window on the real serial layer.
class AutoDetectWindowTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    std::unique_ptr<WindowHarness> h;
    std::unique_ptr<SimProcess> sim;

    struct Run {
        bool ended = false;
        qint64 longestEventWaitMs = 0;
    };

    // Clicks "自动查找" and runs the event loop until "检测完成!", posting an event every
    // 10 ms and noting how long each waited to be handled.
    Run Search()
    {
        constexpr int limitMs = 60000;
        Run run;
        QEventLoop loop;
        QTimer poster;
        poster.setInterval(10);
        connect(&poster, &QTimer::timeout, &loop, [&] {
            QElapsedTimer posted;
            posted.start();
            QMetaObject::invokeMethod(
                &loop, [&run, posted] { run.longestEventWaitMs = std::max(run.longestEventWaitMs, posted.elapsed()); },
                Qt::QueuedConnection);
            if (h->Monitor().contains(QStringLiteral("检测完成!"))) {
                run.ended = true;
                loop.quit();
            }
        });
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        poster.start();
        h->Button("Command1")->click();
        loop.exec();
        return run;
    }

    // No request can go out: the port the search used last is closed again.
    void VerifyPortClosed()
    {
        h->messages.clear();
        h->window->SendCommand("01 03 00 28 00 01");
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].text, QString("串口未打开!"));
    }

private slots:
    void init()
    {
        WindowHarness::ClearSettings();
        h = std::make_unique<WindowHarness>();
    }

    void cleanup()
    {
        h.reset();
        if (sim)
            QCOMPARE(sim->Stop(SIGTERM), 0);
        sim.reset();
    }

    void aModuleIsFoundAtExactlyItsPortAndRate_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("rate");
        QTest::newRow("COM3 at 9600, COM1 and COM2 not openable") << 3 << 9600;
        QTest::newRow("COM2 at 115200, the last rate") << 2 << 115200;
        QTest::newRow("COM1 at 300, the first try") << 1 << 300;
        QTest::newRow("COM4 at 38400") << 4 << 38400;
        QTest::newRow("COM1 at 2400") << 1 << 2400;
    }

    void aModuleIsFoundAtExactlyItsPortAndRate()
    {
        QFETCH(int, port);
        QFETCH(int, rate);
        sim = std::make_unique<SimProcess>(
            std::vector<std::string>{"--baud", std::to_string(rate), "--address", "1", "--quiet"});
        AppSettings().setValue(QStringLiteral("Ports/COM%1").arg(port), QString::fromStdString(sim->DevicePath()));
        // Beyond the module: never tried, but chosen in the panel before the search.
        h->MapPort(LastPort);
        h->Create();
        h->List("ComboPort")->setCurrentText(QStringLiteral("COM%1").arg(LastPort));
        h->List("Combt")->setCurrentText(rate == 600 ? "300" : "600");

        QVERIFY(Search().ended);

        QStringList expected = NotOpenable(1, port - 1) + Unanswered(port, RatesBelow(rate));
        expected << StartLine(port, rate) << "收到: " << ReplyPlaceholder << EndLine(port, rate, true) << "检测完成!"
                 << "";
        QCOMPARE(SearchLog(h->Monitor()), expected);
        QCOMPARE(h->List("ComboPort")->currentText(), QStringLiteral("COM%1").arg(port));
        QCOMPARE(h->List("Combt")->currentText(), QString::number(rate));
        QCOMPARE(h->window->PendingRequest, -1);
        QVERIFY(h->Button("Command1")->isEnabled());
        QVERIFY(h->Button("Command1")->isHidden());
        VerifyPortClosed();
    }

    void withNothingToFindEveryRateIsTriedAndTheWindowStaysResponsive()
    {
        h->MapPort(1);
        h->Create();

        const Run run = Search();

        QVERIFY(run.ended);
        QCOMPARE(SearchLog(h->Monitor()), NothingFoundWithCom1Open());
        QVERIFY2(run.longestEventWaitMs < cComm::PollIntervalMs,
                 qPrintable(QStringLiteral("an event waited %1 ms").arg(run.longestEventWaitMs)));
        QCOMPARE(h->window->PendingRequest, -1);
        QVERIFY(h->Button("Command1")->isEnabled());
        VerifyPortClosed();
    }

    void whatIsNoModuleIsNeverFound_data()
    {
        QTest::addColumn<LinePeer::Behaviour>("behaviour");
        QTest::newRow("noise after each probe") << LinePeer::Behaviour::Noise;
        QTest::newRow("a reply with a wrong CRC") << LinePeer::Behaviour::WrongCrc;
        QTest::newRow("a right reply left on the line before each probe") << LinePeer::Behaviour::StaleReplyBeforeEachProbe;
        QTest::newRow("a line that never falls silent") << LinePeer::Behaviour::Flood;
        QTest::newRow("an adapter's echo of the probe") << LinePeer::Behaviour::Echo;
    }

    void whatIsNoModuleIsNeverFound()
    {
        QFETCH(LinePeer::Behaviour, behaviour);
        Pty& line = h->MapPort(1);
        h->Create();
        LinePeer peer(line, behaviour);

        QVERIFY(Search().ended);

        QCOMPARE(SearchLog(h->Monitor()), NothingFoundWithCom1Open());
        // One reaction for each rate the port was opened at, at the least.
        QVERIFY(peer.Reactions() >= static_cast<int>(SearchRates.size()) - 1);
    }

    void aModuleBehindAnEchoingAdapterIsFoundWithItsReplyAlone()
    {
        Pty& line = h->MapPort(1);
        h->Create();
        LinePeer peer(line, LinePeer::Behaviour::EchoThenReply);
        h->List("Combt")->setCurrentText("600");

        QVERIFY(Search().ended);

        QCOMPARE(SearchLog(h->Monitor()), (QStringList{StartLine(1, 300), "收到: ", ReplyPlaceholder,
                                                       EndLine(1, 300, true), "检测完成!", ""}));
        QCOMPARE(h->List("Combt")->currentText(), QString("300"));
    }
};

QTEST_MAIN(AutoDetectWindowTest)
#include "AutoDetectWindowTest.moc"
