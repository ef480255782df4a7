// The "复位成功" box of the real window held open in an event loop of its own, as a modal box
// is, while more bytes arrive on the pseudo-terminal: the echo that opened it is what gets
// logged, and the later bytes are handled after it.

#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QEventLoop>

namespace {

QByteArray Wire(const char* hex)
{
    const Module1::Bytes frame = Module1::AppendCrc(*Module1::HexTextToBytes(hex));
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The monitor's lines from the first "接收: " on.
QStringList ReceivedLines(const QString& monitor)
{
    QStringList lines = monitor.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype first = lines.indexOf(QStringLiteral("接收: "));
    return first < 0 ? QStringList{} : lines.mid(first);
}

}  // namespace

class ResetBoxTest : public QObject {
    Q_OBJECT

    TempSettings settings;

private slots:
    void aBurstWhileTheBoxIsOpenIsHandledAfterTheEcho_data()
    {
        QTest::addColumn<QByteArray>("burst");
        QTest::addColumn<bool>("logged");
        QTest::newRow("a frame") << Wire("01 03 02 00 FA") << true;
        QTest::newRow("bytes with a wrong CRC") << QByteArray::fromHex("0103020000FFFF") << false;
    }

    void aBurstWhileTheBoxIsOpenIsHandledAfterTheEcho()
    {
        QFETCH(QByteArray, burst);
        QFETCH(bool, logged);

        WindowHarness::ClearSettings();
        WindowHarness h;
        Pty& line = h.MapPort(1);
        h.Create();
        h.Open("COM1", "9600");
        auto* responseTimer = h.Find<QTimer>("Timer1");

        bool timerRanInsideTheBox = false;
        h.whileShown = [&](const WindowHarness::Message& message) {
            if (message.text != QStringLiteral("复位成功"))
                return;
            line.Write(burst);
            // Open until the window's response timer has come for the burst.
            QEventLoop box;
            connect(responseTimer, &QTimer::timeout, &box, [&] {
                timerRanInsideTheBox = true;
                box.quit();
            });
            QTimer::singleShot(10000, &box, &QEventLoop::quit);
            box.exec();
        };

        h.Button("Command13")->click();
        const QByteArray echo = line.Read(8, 5000);
        QCOMPARE(echo.size(), 8);
        line.Write(echo);

        QTRY_COMPARE_WITH_TIMEOUT(h.messages.size(), std::size_t{1}, 10000);
        QVERIFY(timerRanInsideTheBox);
        QStringList expected{QStringLiteral("接收: "), Hex(echo)};
        if (logged)
            expected << QStringLiteral("接收: ") << Hex(burst);
        QTRY_COMPARE_WITH_TIMEOUT(ReceivedLines(h.Monitor()), expected, 10000);
    }
};

QTEST_MAIN(ResetBoxTest)
#include "ResetBoxTest.moc"
