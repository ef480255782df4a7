#include "protocol/RegisterMap.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QLabel>
#include <QLineEdit>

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

// Channel inputs fixed as fractions of their spans (0.0 to 100.0 over 4~20mA at power-up).
const std::vector<std::string> FixedInputs{"--input", "CH1=0.25", "--input", "CH2=open",  "--input", "CH3=0.5",
                                           "--input", "CH4=over", "--input", "CH5=0.123", "--input", "CH6=1",
                                           "--input", "CH7=0",    "--input", "CH8=0.753"};

const QStringList ChannelTexts{"25", "错误", "50", "错误", "12.3", "100", "0", "75.3"};

// The six analog types with what CH3, at half its span, stands for in each.
struct TypeAtHalfSpan {
    int position;
    QString shown;
    QString nevraShown;  // this format writes milliamperes "Ma"
};
const std::vector<TypeAtHalfSpan> AnalogTypes{
    {0, "2.500V", "2.500V"}, {1, "3.000V", "3.000V"},     {2, "5.000V", "5.000V"},
    {3, "6.000V", "6.000V"}, {4, "10.000mA", "10.000Ma"}, {5, "12.000mA", "12.000Ma"},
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

    // Clicks the button and waits until the reply to its request has been handled.
    bool Click(const char* button)
    {
        const int before = Received();
        h->Button(button)->click();
        return QTest::qWaitFor([&] { return Received() > before; }, 5000);
    }

    void Choose(const char* list, int position) { h->List(list)->setCurrentIndex(position); }
    void Type(const char* box, const QString& text) { h->Find<QLineEdit>(box)->setText(text); }

    QString LastLine() const
    {
        QStringList lines = h->Monitor().split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines.last();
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
        const char* const reads[] = {"Command8", "Command9", "Command10", "Command11",
                                     "Command31", "Command30", "Command29", "Command28"};
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
            QVERIFY2(Click(reads[ch]), reads[ch]);
            QCOMPARE(Shown(qPrintable(QStringLiteral("CH%1").arg(ch + 1))), ChannelTexts[ch]);
        }
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
            Type(qPrintable(QStringLiteral("CH%1").arg(ch + 1)), "stale");
        QVERIFY(Click("Command12"));
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
            QCOMPARE(Shown(qPrintable(QStringLiteral("CH%1").arg(ch + 1))), ChannelTexts[ch]);
    }

    void everySettingReadShowsWhatTheModuleHolds()
    {
        h->Open("COM1", "9600");
        Choose("CHx", 2);
        const struct {
            const char* button;
            const char* control;
            QString shown;
        } reads[] = {
            {"Command20", "fhGPRSaddr", "1"},
            {"Command7", "bt", "9600"},
            {"Command65", "usart_stop", "1.0"},
            {"Command57", "usart_PS", "NONE"},
            {"Command25", "NtcTemp", "25"},
            {"Command27", "Array_type", "PT100"},
            {"Command44", "Sensor_EN", "开启"},
            {"Command51", "Conversion_H", "100"},
            {"Command49", "Conversion_L", "0"},
            {"Command2", "just1", "0"},
            {"Command40", "Analog_type1", "4~20mA"},
            {"Command43", "CV_EN", "开启"},
        };
        for (const auto& read : reads) {
            QVERIFY2(Click(read.button), read.button);
            QCOMPARE(Shown(read.control), read.shown);
        }

        // The ID is random: the box shows the number the reply carried.
        QVERIFY(Click("Command58"));
        const Module1::Bytes reply = *LastReceivedFrame(h->Monitor());
        QCOMPARE(Shown("random_ID"), QString::number(reply[3] * 256 + reply[4]));
    }

    void aWrittenValueReadsBack()
    {
        h->Open("COM1", "9600");
        Choose("CHx", 2);
        const struct {
            const char* control;
            QString value;
            const char* set;
            const char* read;
        } writes[] = {
            {"Conversion_H", "12.5", "Command50", "Command51"},
            {"Conversion_L", "-3", "Command48", "Command49"},
            {"just1", "-1.5", "Command3", "Command2"},
            {"CV_EN", "关闭", "Command42", "Command43"},
            {"Sensor_EN", "关闭", "Command45", "Command44"},
            {"Array_type", "N", "Command26", "Command27"},
            {"Analog_type1", "0~10V", "Command41", "Command40"},
            {"bt", "19200", "Command6", "Command7"},
            {"usart_stop", "2.0", "Command64", "Command65"},
            {"usart_PS", "EVEN", "Command60", "Command57"},
            {"fhGPRSaddr", "7", "Command21", "Command20"},
        };
        for (const auto& write : writes) {
            if (auto* list = h->List(write.control))
                list->setCurrentIndex(list->findText(write.value));
            else
                Type(write.control, write.value);
            QVERIFY2(Click(write.set), write.set);
            QVERIFY2(!LastLine().startsWith("异常响应"), write.set);
            if (auto* list = h->List(write.control))
                list->setCurrentIndex(-1);
            else
                Type(write.control, " ");
            QVERIFY2(Click(write.read), write.read);
            QCOMPARE(Shown(write.control), write.value);
        }
    }

    void theRawValueInEachFormatShowsWhatTheInputStandsFor()
    {
        h->Open("COM1", "9600");
        Choose("CHx", 2);
        for (const TypeAtHalfSpan& type : AnalogTypes) {
            Choose("Analog_type1", type.position);
            QVERIFY(Click("Command41"));
            QVERIFY(Click("Command47"));
            QCOMPARE(Shown("MAV"), type.shown);
            QVERIFY(Click("Command46"));
            QCOMPARE(Shown("MAV"), type.shown);
            QVERIFY(Click("Command52"));
            QCOMPARE(Shown("MAV"), type.nevraShown);
        }
    }

    void theNevraFormatShowsTheFaultsOfALiveZeroInput()
    {
        h->Open("COM1", "9600");
        Choose("Analog_type1", RegisterMap::AnalogPosition::MA4to20);
        Choose("CHx", 1);  // open
        QVERIFY(Click("Command52"));
        QCOMPARE(Shown("MAV"), QString("开路"));
        Choose("CHx", 3);  // over range
        QVERIFY(Click("Command52"));
        QCOMPARE(Shown("MAV"), QString("短路"));

        Choose("Analog_type1", RegisterMap::AnalogPosition::V1to5);
        QVERIFY(Click("Command41"));
        QVERIFY(Click("Command52"));
        QCOMPARE(Shown("MAV"), QString("超限"));
    }

    void aRefusedRequestIsNamedAndShowsNoValue()
    {
        h->Open("COM1", "9600");
        Choose("CHx", 2);
        Type("just1", "12.8");  // outside the field's -12.8~12.7
        QVERIFY(Click("Command3"));
        QCOMPARE(LastLine(), QString("异常响应: 功能码 06, 异常码 03 (非法数据值)"));
        QVERIFY(Click("Command2"));
        QCOMPARE(Shown("just1"), QString("0"));

        // A read the module refuses, as no button sends it, while a channel value is awaited.
        const int before = Received();
        Type("CH1", " ");
        h->window->PendingRequest = RegisterMap::Kind::Ch1;
        h->window->SendCommand("01 03 00 24 00 01");
        QVERIFY(QTest::qWaitFor([&] { return Received() > before; }, 5000));
        QCOMPARE(LastLine(), QString("异常响应: 功能码 03, 异常码 02 (非法数据地址)"));
        QCOMPARE(Shown("CH1"), QString(" "));
    }

    void theResetIsConfirmedOnlyInsideThePowerUpWindow()
    {
        h->Open("COM1", "9600");
        QVERIFY(Click("Command59"));
        QVERIFY(Click("Command13"));
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].text, QString("复位成功"));
        QCOMPARE(h->messages[0].icon, QMessageBox::NoIcon);
        QCOMPARE(h->messages[0].title, QString("VK35调试软件"));

        // Well past the 2 s after the restart.
        QTest::qWait(2500);
        QVERIFY(Click("Command13"));
        QCOMPARE(LastLine(), QString("异常响应: 功能码 06, 异常码 04 (从站设备故障)"));
        QCOMPARE(h->messages.size(), std::size_t{1});
    }
};

QTEST_MAIN(SimulatorEndToEndTest)
#include "SimulatorEndToEndTest.moc"
