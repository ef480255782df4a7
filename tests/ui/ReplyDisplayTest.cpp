// Replies through the real window's HandleResponse: what each control shows, the refusals and
// short replies the window must not take for values, the reset confirmation, and the rate
// rule of the module's baud-rate list.

#include "protocol/GuardCodes.h"
#include "protocol/RegisterMap.h"
#include "tests/support/TempSettings.h"
#include "tests/ui/FakeLineWindow.h"

#include <QApplication>

namespace {

namespace Kind = RegisterMap::Kind;

const QStringList ValueBoxes{"CH1",         "CH2",          "CH3",          "CH4",         "CH5",      "CH6",
                             "CH7",         "CH8",          "NtcTemp",      "just1",       "Conversion_H",
                             "Conversion_L", "fhGPRSaddr",  "random_ID",    "CH_data16Bit", "CH_data16BitX2",
                             "CH_data16BitNV"};
const QStringList ValueLists{"bt", "usart_stop", "usart_PS", "CV_EN", "Sensor_EN", "Array_type"};

Module1::Bytes Frame(const QString& hex)
{
    return Module1::AppendCrc(*Module1::HexTextToBytes(hex.toStdString()));
}

QString ResetCodeHex()
{
    return QStringLiteral("%1 %2")
        .arg(GuardCodes::ResetCode >> 8, 2, 16, QLatin1Char('0'))
        .arg(GuardCodes::ResetCode & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// What came back for a read of CH1 before the write.
constexpr int NoRead = 0;
constexpr int PlainRead = 1;   // the module's answer alone
constexpr int EchoedRead = 2;  // a copy of the request, then the answer

QStringList LastLines(const QString& monitor, int count)
{
    QStringList lines = monitor.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.mid(lines.size() - count);
}

}  // namespace

class ReplyDisplayTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    std::unique_ptr<FakeLineWindow> w;

    // What the read buttons leave before a reply: blank boxes, "---" in the value label and
    // no selection in the lists they clear; the analog type as the row chooses.
    void ClearAsTheReadButtonsDo(int analogPosition)
    {
        for (const QString& name : ValueBoxes)
            w->Find<QLineEdit>(name)->setText(" ");
        for (const QString& name : ValueLists)
            w->List(name)->setCurrentIndex(-1);
        w->Find<QLabel>("MAV")->setText("---");
        w->List("Analog_type1")->setCurrentIndex(analogPosition);
    }

private slots:
    void init() { w = std::make_unique<FakeLineWindow>(); }
    void cleanup() { w.reset(); }

    void eachKindShowsItsReply_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("analogPosition");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");

        const QString eight = "01 03 10 00 FA 00 FD F8 00 FF FB 00 00 7F FF 80 00 00 01";
        QTest::newRow("CH1 25") << Kind::Ch1 << "01 03 02 00 FA" << -1 << "CH1" << "25";
        QTest::newRow("CH1 error") << Kind::Ch1 << "01 03 02 F8 00" << -1 << "CH1" << "错误";
        QTest::newRow("CH8") << Kind::Ch8 << "01 03 02 FF FB" << -1 << "CH8" << "-0.5";
        QTest::newRow("temperature") << Kind::ModuleTemperature << "01 03 02 00 FD" << -1 << "NtcTemp" << "25.3";
        QTest::newRow("all: CH1") << Kind::AllChannels << eight << -1 << "CH1" << "25";
        QTest::newRow("all: CH3 in error") << Kind::AllChannels << eight << -1 << "CH3" << "错误";
        QTest::newRow("all: CH8") << Kind::AllChannels << eight << -1 << "CH8" << "0.1";
        QTest::newRow("upper limit -2048") << Kind::UpperLimit << "01 03 02 F8 00" << -1 << "Conversion_H" << "-204.8";
        QTest::newRow("lower limit") << Kind::LowerLimit << "01 03 02 00 7D" << -1 << "Conversion_L" << "12.5";
        QTest::newRow("calibration") << Kind::Calibration << "01 03 02 FF F1" << -1 << "just1" << "-1.5";
        QTest::newRow("station") << Kind::StationAddress << "01 03 02 01 2C" << -1 << "fhGPRSaddr" << "300";
        QTest::newRow("ID") << Kind::RandomId << "01 03 02 FF FF" << -1 << "random_ID" << "65535";
        QTest::newRow("baud 19200") << Kind::ModuleBaudRate << "01 03 02 00 06" << -1 << "bt" << "19200";
        QTest::newRow("baud 43000 shows 9600") << Kind::ModuleBaudRate << "01 03 02 00 08" << -1 << "bt" << "9600";
        QTest::newRow("baud 12 selects nothing") << Kind::ModuleBaudRate << "01 03 02 00 0C" << -1 << "bt" << "";
        QTest::newRow("stop bits") << Kind::StopBits << "01 03 02 00 02" << -1 << "usart_stop" << "2.0";
        QTest::newRow("parity") << Kind::Parity << "01 03 02 00 02" << -1 << "usart_PS" << "EVEN";
        QTest::newRow("analog enable") << Kind::AnalogEnable << "01 03 02 00 01" << -1 << "CV_EN" << "开启";
        QTest::newRow("sensor enable") << Kind::SensorEnable << "01 03 02 00 00" << -1 << "Sensor_EN" << "关闭";
        QTest::newRow("sensor type K") << Kind::SensorType << "01 03 02 00 10" << -1 << "Array_type" << "K";
        QTest::newRow("sensor type 0x25") << Kind::SensorType << "01 03 02 00 25" << -1 << "Array_type" << "PT100";
        QTest::newRow("analog type 0~10V") << Kind::AnalogType << "01 03 02 00 2D" << 5 << "Analog_type1" << "0~10V";
        QTest::newRow("analog type 0x25") << Kind::AnalogType << "01 03 02 00 25" << 5 << "Analog_type1" << "";
        QTest::newRow("protocol 1 raw") << Kind::AdProtocol1 << "01 03 02 7F FF" << 0 << "CH_data16Bit" << "32767";
        QTest::newRow("protocol 1 0~5V") << Kind::AdProtocol1 << "01 03 02 7F FF" << 0 << "MAV" << "0.000V";
        QTest::newRow("protocol 1 top") << Kind::AdProtocol1 << "01 03 02 FF FF" << 0 << "MAV" << "5.000V";
        QTest::newRow("protocol 1 no type") << Kind::AdProtocol1 << "01 03 02 FF FF" << -1 << "MAV" << "---";
        QTest::newRow("protocol 2 4~20mA") << Kind::AdProtocol2 << "01 04 02 FF FF" << 5 << "MAV" << "20.000mA";
        QTest::newRow("NEVRA 4~20mA short") << Kind::AdNevra << "01 03 02 7F FF" << 5 << "MAV" << "短路";
        QTest::newRow("NEVRA 1~5V over") << Kind::AdNevra << "01 03 02 7F FF" << 1 << "MAV" << "超限";
        QTest::newRow("NEVRA 0~20mA") << Kind::AdNevra << "01 03 02 07 D0" << 4 << "MAV" << "2.000Ma";
        QTest::newRow("NEVRA raw unsigned") << Kind::AdNevra << "01 03 02 FF F4" << 0 << "CH_data16BitNV" << "65524";
        QTest::newRow("NEVRA 0~5V") << Kind::AdNevra << "01 03 02 FF F4" << 0 << "MAV" << "6.552V";
        QTest::newRow("NEVRA no type") << Kind::AdNevra << "01 03 02 07 D0" << -1 << "MAV" << "---";
    }

    void eachKindShowsItsReply()
    {
        QFETCH(int, kind);
        QFETCH(QString, reply);
        QFETCH(int, analogPosition);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        ClearAsTheReadButtonsDo(analogPosition);
        w->window->PendingRequest = kind;
        QVERIFY(w->Receive(Frame(reply)));
        QCOMPARE(w->Shown(control), shown);
        QCOMPARE(LastLines(w->Monitor(), 2),
                 (QStringList{"接收: ", QString::fromStdString(Module1::BytesToHexText(Frame(reply)))}));
    }

    void lastValueHoldsTheLastSignedRegister()
    {
        w->window->PendingRequest = Kind::UpperLimit;
        QVERIFY(w->Receive(Frame("01 03 02 F8 00")));
        QCOMPARE(w->window->LastValue, -2048.0f);
        w->window->PendingRequest = Kind::StationAddress;
        QVERIFY(w->Receive(Frame("01 03 02 01 2C")));
        QCOMPARE(w->window->LastValue, -2048.0f);
        w->window->PendingRequest = Kind::AllChannels;
        QVERIFY(w->Receive(Frame("01 03 10 00 FA 00 FD F8 00 FF FB 00 00 7F FF 80 00 00 07")));
        QCOMPARE(w->window->LastValue, 7.0f);
    }

    void aRefusalShowsNoValueAndIsNamedAfterItsLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("named");
        QTest::newRow("channel read")
            << Kind::Ch1 << "01 83 02" << "异常响应: 功能码 03, 异常码 02 (非法数据地址)";
        QTest::newRow("refused write") << Kind::Write << "01 86 03" << "异常响应: 功能码 06, 异常码 03 (非法数据值)";
        QTest::newRow("reset too late") << Kind::CommReset << "01 86 04" << "异常响应: 功能码 06, 异常码 04 (从站设备故障)";
        QTest::newRow("AD read") << Kind::AdProtocol2 << "01 84 01" << "异常响应: 功能码 04, 异常码 01 (非法功能)";
        QTest::newRow("gateway's code") << Kind::RandomId << "01 83 0B" << "异常响应: 功能码 03, 异常码 0B (网关目标设备无响应)";
        QTest::newRow("unknown code") << Kind::RandomId << "01 83 0C" << "异常响应: 功能码 03, 异常码 0C (未知异常)";
    }

    void aRefusalShowsNoValueAndIsNamedAfterItsLine()
    {
        QFETCH(int, kind);
        QFETCH(QString, reply);
        QFETCH(QString, named);
        ClearAsTheReadButtonsDo(5);
        w->window->LastValue = 12;
        w->window->PendingRequest = kind;
        QVERIFY(w->Receive(Frame(reply)));
        for (const QString& name : ValueBoxes)
            QCOMPARE(w->Shown(name), QString(" "));
        QCOMPARE(w->Shown("MAV"), QString("---"));
        QCOMPARE(w->window->LastValue, 12.0f);
        QVERIFY(w->messages.empty());
        QCOMPARE(LastLines(w->Monitor(), 3),
                 (QStringList{"接收: ", QString::fromStdString(Module1::BytesToHexText(Frame(reply))), named}));
    }

    void aReplyTooShortForItsKindShowsNothingButIsLogged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::newRow("channel") << Kind::Ch1 << "01 03 02 00" << "CH1" << " ";
        QTest::newRow("all channels") << Kind::AllChannels << "01 03 10 00 FA 00 FD" << "CH1" << " ";
        QTest::newRow("sensor type: no PT100") << Kind::SensorType << "01 03 02 00" << "Array_type" << "";
        QTest::newRow("analog type: no 0~5V") << Kind::AnalogType << "01 03 02" << "Analog_type1" << "4~20mA";
        QTest::newRow("baud") << Kind::ModuleBaudRate << "01 03 02 00" << "bt" << "";
        QTest::newRow("NEVRA") << Kind::AdNevra << "01 03 02 07" << "MAV" << "---";
        QTest::newRow("reset") << Kind::CommReset << "01 06 01 09 A5" << "MAV" << "---";
    }

    void aReplyTooShortForItsKindShowsNothingButIsLogged()
    {
        QFETCH(int, kind);
        QFETCH(QString, reply);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        ClearAsTheReadButtonsDo(5);
        // A value from an earlier reply must not come back.
        w->window->PendingRequest = Kind::UpperLimit;
        QVERIFY(w->Receive(Frame("01 03 02 00 FA")));
        w->window->PendingRequest = kind;
        QVERIFY(w->Receive(Frame(reply)));
        QCOMPARE(w->Shown(control), shown);
        QCOMPARE(w->window->LastValue, 250.0f);
        QVERIFY(w->messages.empty());
        QCOMPARE(LastLines(w->Monitor(), 2),
                 (QStringList{"接收: ", QString::fromStdString(Module1::BytesToHexText(Frame(reply)))}));
    }

    void theResetIsConfirmedBeforeItsEchoIsLogged()
    {
        w->window->PendingRequest = Kind::CommReset;
        const Module1::Bytes echo = Frame("01 06 01 09 " + ResetCodeHex());
        QVERIFY(w->Receive(echo));
        QCOMPARE(w->messages.size(), std::size_t{1});
        QCOMPARE(w->messages[0].title, QString("VK35调试软件"));
        QCOMPARE(w->messages[0].text, QString("复位成功"));
        QCOMPARE(w->messages[0].icon, QMessageBox::NoIcon);
        QVERIFY(!w->messages[0].monitorAtTheTime.contains("接收"));
        QCOMPARE(LastLines(w->Monitor(), 2), (QStringList{"接收: ", QString::fromStdString(Module1::BytesToHexText(echo))}));
    }

    void aResetReplyWithAnotherValueConfirmsNothing()
    {
        w->window->PendingRequest = Kind::CommReset;
        QVERIFY(w->Receive(Frame("01 06 01 09 00 00")));
        QVERIFY(w->messages.empty());
        QVERIFY(w->Monitor().contains("接收"));
    }

    // An adapter that hears its own transmission hands the request back before the reply; the
    // reply behind it is shown, and the monitor logs the bytes as they came.
    void anAdapterEchoOfTheRequestIsTakenOff_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");

        const QString reset = "01 06 01 09 " + ResetCodeHex();
        QTest::newRow("read") << Kind::Ch1 << "01 03 00 28 00 01" << "01 03 02 00 FA" << "CH1" << "25" << "";
        QTest::newRow("reset, the echo after the adapter's") << Kind::CommReset << reset << reset << "CH1" << " "
                                                              << "复位成功";
        QTest::newRow("refusal") << Kind::Ch1 << "01 03 00 28 00 01" << "01 83 02" << "CH1" << " " << "";
    }

    void anAdapterEchoOfTheRequestIsTakenOff()
    {
        QFETCH(int, kind);
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        w->Find<QLineEdit>("CH1")->setText(" ");
        w->window->PendingRequest = kind;
        QVERIFY(w->window->SendCommand(request));
        Module1::Bytes received = Frame(request);
        const Module1::Bytes answer = Frame(reply);
        received.insert(received.end(), answer.begin(), answer.end());
        QVERIFY(w->Receive(received));
        QCOMPARE(w->Shown(control), shown);
        QCOMPARE(w->messages.size(), message.isEmpty() ? std::size_t{0} : std::size_t{1});
        if (!message.isEmpty())
            QCOMPARE(w->messages[0].text, message);
        const QString logged = QString::fromStdString(Module1::BytesToHexText(received));
        QVERIFY(w->Monitor().contains("接收: \n" + logged));
    }

    void theModulesEchoOfAWriteIsNotTakenForTheAdapters()
    {
        const QString reset = "01 06 01 09 " + ResetCodeHex();
        w->window->PendingRequest = Kind::CommReset;
        QVERIFY(w->window->SendCommand(reset));
        QVERIFY(w->Receive(Frame(reset)));
        QCOMPARE(w->messages.size(), std::size_t{1});
        QCOMPARE(w->messages[0].text, QString("复位成功"));
    }

    // A read that came back behind a copy of itself shows that the line hands back every
    // request: a lone copy of the reset that follows is the adapter's, and the module has not
    // answered. The window learns this for the port as opened, and sends nothing of its own.
    void aLoneCopyOfAWriteOnAnEchoingLineIsNoAnswer_data()
    {
        QTest::addColumn<int>("readBefore");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("confirmed");

        QTest::newRow("echoing line, the module silent") << EchoedRead << false << 1 << false;
        QTest::newRow("echoing line, the adapter's copy and the module's") << EchoedRead << false << 2 << true;
        QTest::newRow("a read answered without a copy") << PlainRead << false << 1 << true;
        QTest::newRow("the echo seen before the port was opened again") << EchoedRead << true << 1 << true;
    }

    void aLoneCopyOfAWriteOnAnEchoingLineIsNoAnswer()
    {
        QFETCH(int, readBefore);
        QFETCH(bool, reopen);
        QFETCH(int, copies);
        QFETCH(bool, confirmed);
        if (readBefore != NoRead) {
            const QString read = "01 03 00 28 00 01";
            w->window->PendingRequest = Kind::Ch1;
            QVERIFY(w->window->SendCommand(read));
            Module1::Bytes received = readBefore == EchoedRead ? Frame(read) : Module1::Bytes{};
            const Module1::Bytes answer = Frame("01 03 02 00 FA");
            received.insert(received.end(), answer.begin(), answer.end());
            QVERIFY(w->Receive(received));
            QCOMPARE(w->Shown("CH1"), QString("25"));
        }
        if (reopen) {
            w->window->findChild<QPushButton*>("cmdClosePort")->click();
            w->window->findChild<QPushButton*>("cmdOpenPort")->click();
        }
        const QString reset = "01 06 01 09 " + ResetCodeHex();
        w->window->PendingRequest = Kind::CommReset;
        QVERIFY(w->window->SendCommand(reset));
        const std::size_t writes = w->library.CallsNamed("write").size();
        const QString before = w->Monitor();
        Module1::Bytes received;
        for (int i = 0; i < copies; ++i) {
            const Module1::Bytes copy = Frame(reset);
            received.insert(received.end(), copy.begin(), copy.end());
        }
        QVERIFY(w->Receive(received));
        QCOMPARE(w->messages.size(), confirmed ? std::size_t{1} : std::size_t{0});
        if (confirmed)
            QCOMPARE(w->messages[0].text, QString("复位成功"));
        else
            QCOMPARE(w->Monitor(), before);
        QCOMPARE(w->library.CallsNamed("write").size(), writes);
    }

    void aBadFrameBehindTheEchoLeavesNoTrace()
    {
        w->window->PendingRequest = Kind::Ch1;
        QVERIFY(w->window->SendCommand("01 03 00 28 00 01"));
        const QString before = w->Monitor();
        Module1::Bytes received = Frame("01 03 00 28 00 01");
        Module1::Bytes answer = Frame("01 03 02 00 FA");
        answer.back() ^= 0xFF;
        received.insert(received.end(), answer.begin(), answer.end());
        QVERIFY(w->Receive(received));
        QCOMPARE(w->Monitor(), before);
    }

    void theRateListTurns43000To9600WhenChosenByTheUser()
    {
        QComboBox* bt = w->List("bt");
        bt->setCurrentIndex(7);
        QTest::keyClick(bt, Qt::Key_Down);
        QCOMPARE(bt->currentText(), QString("9600"));
        QTest::keyClick(bt, Qt::Key_Down);
        QCOMPARE(bt->currentText(), QString("19200"));
    }

    void theRateListTurns43000To9600WhenSetInCode()
    {
        QComboBox* bt = w->List("bt");
        bt->setCurrentIndex(8);
        QCOMPARE(bt->currentIndex(), 5);
        bt->setCurrentText("43000");
        QCOMPARE(bt->currentIndex(), 5);
        bt->setCurrentIndex(9);
        QCOMPARE(bt->currentText(), QString("56000"));
    }

    void theRateListIsTestedAgainWhenTheFocusLeavesIt()
    {
        w->window->show();
        QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
        QComboBox* bt = w->List("bt");
        bt->setFocus();
        QTRY_VERIFY(bt->hasFocus());
        {
            // A selection that slipped past the change test, which sees no change while blocked.
            const QSignalBlocker quiet(bt);
            bt->setCurrentIndex(8);
        }
        QCOMPARE(bt->currentIndex(), 8);
        w->Find<QLineEdit>("Slaveaddr")->setFocus();
        QTRY_COMPARE(bt->currentText(), QString("9600"));
    }
};

QTEST_MAIN(ReplyDisplayTest)
#include "ReplyDisplayTest.moc"
