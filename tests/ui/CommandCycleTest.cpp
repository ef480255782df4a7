#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QSignalSpy>

namespace {

const QByteArray ReadCh1 = QByteArray::fromHex("0103002800010402");
const QByteArray ReplyCh1 = QByteArray::fromHex("01030200FA3807");

QStringList Lines(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

}  // namespace

class CommandCycleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<WindowHarness> h;
    Pty* line = nullptr;

    // Waits until the response timer has run once: the reply has been handled by then.
    void WaitForResponseHandling()
    {
        QSignalSpy handled(h->Find<QTimer>("Timer1"), &QTimer::timeout);
        QVERIFY(handled.wait(5000));
    }

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void init()
    {
        WindowHarness::ClearSettings();
        h = std::make_unique<WindowHarness>();
        line = &h->MapPort(1);
        h->Create();
    }

    void cleanup() { h.reset(); }

    void monitorStartsWithItsNotice()
    {
        QCOMPARE(h->Monitor(), QString("本软件不支持43000波特率\n电流电压软件切换\n"));
        QVERIFY(h->window->AllowMonitor);
    }

    void requestGoesOnTheLineWithItsCrcAndIsLogged()
    {
        h->Open("COM1", "9600");
        h->window->SendCommand("01 03 00 28 00 01");
        QCOMPARE(line->Read(ReadCh1.size(), 5000), ReadCh1);
        QCOMPARE(Lines(h->Monitor()).mid(2), (QStringList{"发送: ", "01 03 00 28 00 01 04 02", ""}));
    }

    void replyIsLoggedOneResponseWaitAfterTheLineFallsSilent()
    {
        h->Open("COM1", "9600");
        h->window->SendCommand("01 03 00 28 00 01");
        line->Write(ReplyCh1);
        // The silence rule alone takes more than 100 ms, the response wait 300 ms more.
        QTest::qWait(150);
        QVERIFY(!h->Monitor().contains("接收"));
        QTRY_VERIFY_WITH_TIMEOUT(h->Monitor().contains("接收"), 5000);
        QCOMPARE(Lines(h->Monitor()).mid(4), (QStringList{"接收: ", "01 03 02 00 FA 38 07", ""}));
    }

    void whatIsNoFrameLeavesNoTrace_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("wrong CRC") << QByteArray::fromHex("01030200FA3808");
        QTest::newRow("one byte") << QByteArray::fromHex("01");
        QTest::newRow("two replies run together") << ReplyCh1 + ReplyCh1;
    }

    void whatIsNoFrameLeavesNoTrace()
    {
        QFETCH(QByteArray, received);
        h->Open("COM1", "9600");
        h->window->SendCommand("01 03 00 28 00 01");
        const QString before = h->Monitor();
        line->Write(received);
        WaitForResponseHandling();
        QCOMPARE(h->Monitor(), before);
    }

    void nothingIsDecodedOrLoggedWhileADetectionOwnsTheLine()
    {
        h->Open("COM1", "9600");
        h->window->PendingRequest = -1;
        const QString before = h->Monitor();
        line->Write(ReplyCh1);
        QTest::qWait(1000);
        QCOMPARE(h->Monitor(), before);
        QVERIFY(!h->Find<QTimer>("Timer1")->isActive());
    }

    void withThePortClosedNothingIsSent()
    {
        const QString before = h->Monitor();
        h->window->SendCommand("01 03 00 28 00 01");
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].text, QString("串口未打开!"));
        QCOMPARE(h->messages[0].title, QString("VK35调试软件"));
        QCOMPARE(h->messages[0].icon, QMessageBox::Information);
        QCOMPARE(h->Monitor(), before);
    }

    void aMalformedRequestIsRefusedWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty piece") << "01  03 00 28 00 01";
        QTest::newRow("not hex") << "01 03 00 2G 00 01";
        QTest::newRow("above FF") << "01 03 100 28 00 01";
        QTest::newRow("no piece") << " ";
    }

    void aMalformedRequestIsRefusedWhole()
    {
        QFETCH(QString, text);
        h->Open("COM1", "9600");
        const QString before = h->Monitor();
        h->window->SendCommand(text);
        QCOMPARE(h->messages.size(), std::size_t{1});
        QVERIFY(h->messages[0].text.contains(text));
        QCOMPARE(h->Monitor(), before);
        QVERIFY(line->ReadFor(200).isEmpty());
    }

    void clearLeavesOneBlankAndTheNextLineFollowsIt()
    {
        h->Button("Command23")->click();
        QCOMPARE(h->Monitor(), QString(" "));
        h->window->AppendMonitor("发送: ");
        QCOMPARE(h->Monitor(), QString(" 发送: \n"));
    }

    void monitorKeepsTheNewestLines()
    {
        for (int i = 0; i < 6000; ++i)
            h->window->AppendMonitor(QString::number(i));
        const QStringList lines = Lines(h->Monitor());
        QVERIFY(lines.size() <= 5000);
        QCOMPARE(lines.at(lines.size() - 2), QString("5999"));
        QCOMPARE(lines.first(), QString::number(6000 - lines.size() + 1));
    }
};

QTEST_MAIN(CommandCycleTest)
#include "CommandCycleTest.moc"
