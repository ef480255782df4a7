#include "GuardCodes.h"
#include "RegisterMap.h"
#include "SimProcess.h"
#include "TempSettings.h"
#include "WindowHarness.h"

#include <QLabel>
#include <QLineEdit>

#include <csignal>

namespace {

namespace Kind = RegisterMap::Kind;

// The frame of the last "接收: " entry in the monitor, if any.
std::optional<Module1::Bytes> LastReceivedFrame(const QString& monitor)
{
    const QStringList lines = monitor.split(QLatin1Char('\n'));
    const auto at = lines.lastIndexOf(QStringLiteral("接收: "));
    if (at < 0 || at + 1 >= lines.size())
        return std::nullopt;
    return Module1::HexTextToBytes(lines[at + 1].toStdString());
}

QString Hex16(std::uint16_t word)
{
    return QStringLiteral("%1 %2")
        .arg(word >> 8, 2, 16, QLatin1Char('0'))
        .arg(word & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Channel inputs fixed as fractions of their spans (0.0 to 100.0 over 4~20mA at power-up).
const std::vector<std::string> FixedInputs{"--input", "CH1=0.25", "--input", "CH2=open",  "--input", "CH3=0.5",
                                           "--input", "CH4=over", "--input", "CH5=0.123", "--input", "CH6=1",
                                           "--input", "CH7=0",    "--input", "CH8=0.753"};

const QStringList ChannelTexts{"25", "错误", "50", "错误", "12.3", "100", "0", "75.3"};

// The six analog types with what CH3, at half its span, stands for in each.
struct TypeAtHalfSpan {
    int position;
    QString code;
    QString shown;
    QString nevraShown;  // this format writes milliamperes "Ma"
};
const std::vector<TypeAtHalfSpan> AnalogTypes{
    {0, "2A", "2.500V", "2.500V"},  {1, "2C", "3.000V", "3.000V"},     {2, "2D", "5.000V", "5.000V"},
    {3, "2F", "6.000V", "6.000V"},  {4, "40", "10.000mA", "10.000Ma"}, {5, "42", "12.000mA", "12.000Ma"},
};

}  // namespace

// The window's command cycle against the simulated module on a pseudo-terminal.
class SimulatorEndToEndTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<WindowHarness> h;

    int Received() const { return static_cast<int>(h->Monitor().count(QStringLiteral("接收: "))); }

    QString Shown(const char* name) const
    {
        if (const auto* box = h->Find<QLineEdit>(name))
            return box->text();
        if (const auto* label = h->Find<QLabel>(name))
            return label->text();
        return h->List(name)->currentText();
    }

    // Sends the request of one button, as the button does, and waits until its reply has
    // been handled.
    bool Exchange(int kind, const QString& request)
    {
        const int before = Received();
        h->window->PendingRequest = kind;
        h->window->SendCommand(request);
        return QTest::qWaitFor([&] { return Received() > before; }, 5000);
    }

    QString LastLine() const
    {
        QStringList lines = h->Monitor().split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines.last();
    }

    void ChooseAnalogType(int position)
    {
        h->List("Analog_type1")->setCurrentIndex(position);
        h->Find<QLabel>("MAV")->setText("---");
    }

private slots:
    void init()
    {
        std::vector<std::string> args{"--baud", "9600", "--address", "1", "--quiet"};
        args.insert(args.end(), FixedInputs.begin(), FixedInputs.end());
        sim = std::make_unique<SimProcess>(args);
        WindowHarness::ClearSettings();
        AppSettings().setValue("Ports/COM1", QString::fromStdString(sim->DevicePath()));
        h = std::make_unique<WindowHarness>();
        h->Create();
        h->Find<QLineEdit>("Slaveaddr")->setText("1");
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

    void everyChannelReadShowsTheModulesValue()
    {
        h->Open("COM1", "9600");
        const std::vector<std::pair<int, QString>> reads{
            {Kind::Ch1, "01 03 00 28 00 01"}, {Kind::Ch2, "01 03 00 29 00 01"}, {Kind::Ch3, "01 03 00 2A 00 01"},
            {Kind::Ch4, "01 03 00 2B 00 01"}, {Kind::Ch5, "01 03 00 2C 00 01"}, {Kind::Ch6, "01 03 00 2D 00 01"},
            {Kind::Ch7, "01 03 00 2E 00 01"}, {Kind::Ch8, "01 03 00 2F 00 01"}};
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
            QVERIFY(Exchange(reads[ch].first, reads[ch].second));
            QCOMPARE(Shown(qPrintable(QStringLiteral("CH%1").arg(ch + 1))), ChannelTexts[ch]);
        }
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
            h->Find<QLineEdit>(qPrintable(QStringLiteral("CH%1").arg(ch + 1)))->setText(" ");
        QVERIFY(Exchange(Kind::AllChannels, "01 03 00 28 00 08"));
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
            QCOMPARE(Shown(qPrintable(QStringLiteral("CH%1").arg(ch + 1))), ChannelTexts[ch]);
    }

    void everySettingReadShowsWhatTheModuleHolds()
    {
        h->Open("COM1", "9600");
        h->List("CHx")->setCurrentIndex(2);
        const struct {
            int kind;
            QString request;
            const char* control;
            QString shown;
        } reads[] = {
            {Kind::StationAddress, "01 03 00 1E 00 01", "fhGPRSaddr", "1"},
            {Kind::ModuleBaudRate, "01 03 00 1F 00 01", "bt", "9600"},
            {Kind::StopBits, "01 03 00 22 00 01", "usart_stop", "1.0"},
            {Kind::Parity, "01 03 00 23 00 01", "usart_PS", "NONE"},
            {Kind::ModuleTemperature, "01 03 00 20 00 01", "NtcTemp", "25"},
            {Kind::SensorType, "01 03 00 DC 00 01", "Array_type", "PT100"},
            {Kind::SensorEnable, "01 03 02 5A 00 01", "Sensor_EN", "开启"},
            {Kind::UpperLimit, "01 03 00 3E 00 01", "Conversion_H", "100"},
            {Kind::LowerLimit, "01 03 00 52 00 01", "Conversion_L", "0"},
            {Kind::Calibration, "01 03 01 7E 00 01", "just1", "0"},
            {Kind::AnalogType, "01 03 00 CA 00 01", "Analog_type1", "4~20mA"},
            {Kind::AnalogEnable, "01 03 02 5A 00 01", "CV_EN", "开启"},
        };
        for (const auto& read : reads) {
            QVERIFY2(Exchange(read.kind, read.request), read.control);
            QCOMPARE(Shown(read.control), read.shown);
        }

        // The ID is random: the box shows the number the reply carried.
        QVERIFY(Exchange(Kind::RandomId, "01 03 00 21 00 01"));
        const Module1::Bytes reply = *LastReceivedFrame(h->Monitor());
        QCOMPARE(Shown("random_ID"), QString::number(reply[3] * 256 + reply[4]));
    }

    void aWrittenValueReadsBack()
    {
        h->Open("COM1", "9600");
        QVERIFY(Exchange(Kind::Write, "01 06 00 3E 00 7D"));  // upper limit of CH3: 12.5
        QVERIFY(Exchange(Kind::UpperLimit, "01 03 00 3E 00 01"));
        QCOMPARE(Shown("Conversion_H"), QString("12.5"));

        QVERIFY(Exchange(Kind::Write, "01 06 01 7E FF F1"));  // calibration of CH3: -1.5
        QVERIFY(Exchange(Kind::Calibration, "01 03 01 7E 00 01"));
        QCOMPARE(Shown("just1"), QString("-1.5"));

        QVERIFY(Exchange(Kind::Write, "01 06 02 5A 00 00"));  // CH3's input off
        QVERIFY(Exchange(Kind::AnalogEnable, "01 03 02 5A 00 01"));
        QCOMPARE(Shown("CV_EN"), QString("关闭"));

        QVERIFY(Exchange(Kind::Write, "01 06 00 DC 00 17"));  // sensor type N
        QVERIFY(Exchange(Kind::SensorType, "01 03 00 DC 00 01"));
        QCOMPARE(Shown("Array_type"), QString("N"));
    }

    void theRawValueInEachFormatShowsWhatTheInputStandsFor()
    {
        h->Open("COM1", "9600");
        for (const TypeAtHalfSpan& type : AnalogTypes) {
            QVERIFY(Exchange(Kind::Write, "01 06 00 CA 00 " + type.code));
            ChooseAnalogType(type.position);
            QVERIFY(Exchange(Kind::AdProtocol1, "01 03 00 02 00 01"));
            QCOMPARE(Shown("MAV"), type.shown);
            ChooseAnalogType(type.position);
            QVERIFY(Exchange(Kind::AdProtocol2, "01 04 00 02 00 01"));
            QCOMPARE(Shown("MAV"), type.shown);
            ChooseAnalogType(type.position);
            QVERIFY(Exchange(Kind::AdNevra, "01 03 01 92 00 01"));
            QCOMPARE(Shown("MAV"), type.nevraShown);
        }
    }

    void theNevraFormatShowsTheFaultsOfALiveZeroInput()
    {
        h->Open("COM1", "9600");
        ChooseAnalogType(RegisterMap::AnalogPosition::MA4to20);
        QVERIFY(Exchange(Kind::AdNevra, "01 03 01 91 00 01"));  // CH2, open
        QCOMPARE(Shown("MAV"), QString("开路"));
        QVERIFY(Exchange(Kind::AdNevra, "01 03 01 93 00 01"));  // CH4, over range
        QCOMPARE(Shown("MAV"), QString("短路"));

        QVERIFY(Exchange(Kind::Write, "01 06 00 CB 00 2C"));  // CH4 as 1~5V
        ChooseAnalogType(RegisterMap::AnalogPosition::V1to5);
        QVERIFY(Exchange(Kind::AdNevra, "01 03 01 93 00 01"));
        QCOMPARE(Shown("MAV"), QString("超限"));
    }

    void aRefusedRequestIsNamedAndShowsNoValue()
    {
        h->Open("COM1", "9600");
        QVERIFY(Exchange(Kind::Write, "01 06 01 7E 00 80"));  // calibration 12.8: out of the field's range
        QCOMPARE(LastLine(), QString("异常响应: 功能码 06, 异常码 03 (非法数据值)"));
        QVERIFY(Exchange(Kind::Calibration, "01 03 01 7E 00 01"));
        QCOMPARE(Shown("just1"), QString("0"));

        h->Find<QLineEdit>("CH1")->setText(" ");
        QVERIFY(Exchange(Kind::Ch1, "01 03 00 24 00 01"));  // a register the module has not
        QCOMPARE(LastLine(), QString("异常响应: 功能码 03, 异常码 02 (非法数据地址)"));
        QCOMPARE(Shown("CH1"), QString(" "));
    }

    void theResetIsConfirmedOnlyInsideThePowerUpWindow()
    {
        h->Open("COM1", "9600");
        const QString reset = "01 06 01 09 " + Hex16(GuardCodes::ResetCode);
        QVERIFY(Exchange(Kind::Write, "01 06 00 25 " + Hex16(GuardCodes::RestartCode)));
        QVERIFY(Exchange(Kind::CommReset, reset));
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].text, QString("复位成功"));
        QCOMPARE(h->messages[0].icon, QMessageBox::NoIcon);
        QCOMPARE(h->messages[0].title, QString("VK35调试软件"));

        // Well past the 2 s after the restart.
        QTest::qWait(2500);
        QVERIFY(Exchange(Kind::CommReset, reset));
        QCOMPARE(LastLine(), QString("异常响应: 功能码 06, 异常码 04 (从站设备故障)"));
        QCOMPARE(h->messages.size(), std::size_t{1});
    }
};

QTEST_MAIN(SimulatorEndToEndTest)
#include "SimulatorEndToEndTest.moc"
