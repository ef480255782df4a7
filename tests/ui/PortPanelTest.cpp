#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

class PortPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<WindowHarness> h;

    void StoreConfig(const QString& comPort, const QString& baudrate)
    {
        AppSettings store;
        store.setValue("Config/ComPort", comPort);
        store.setValue("Config/Baudrate", baudrate);
    }

    // The enabled states of the panel's controls, in a fixed order.
    QList<bool> PanelState() const
    {
        QList<bool> state;
        for (const char* name : {"ComboPort", "cmdOpenPort", "cmdClosePort", "Combt", "StopBit", "Parity", "Command1"})
            state << h->window->findChild<QWidget*>(name)->isEnabled();
        return state;
    }

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void init()
    {
        WindowHarness::ClearSettings();
        h = std::make_unique<WindowHarness>();
    }

    void cleanup() { h.reset(); }

    void withoutAnOpenablePortTheListStaysEmpty()
    {
        h->Create();
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].title, QString("警告"));
        QCOMPARE(h->messages[0].text, QString("未发现串口!"));
        QCOMPARE(h->messages[0].icon, QMessageBox::Information);
        QCOMPARE(h->List("ComboPort")->count(), 0);
        QCOMPARE(h->List("Combt")->currentText(), QString("300"));
        h->Button("cmdOpenPort")->click();
        QCOMPARE(h->messages.size(), std::size_t{1});
        QVERIFY(h->Button("cmdOpenPort")->isEnabled());
    }

    void listsThePortsThatOpenAndNamesTheirDevices()
    {
        for (int port : {12, 1, 3})
            h->MapPort(port);
        h->Create();
        QVERIFY(h->messages.empty());
        QCOMPARE(h->Entries("ComboPort"), (QStringList{"COM1", "COM3", "COM12"}));
        QCOMPARE(h->List("ComboPort")->itemData(2, Qt::ToolTipRole).toString(), h->ptys[0]->SlavePath());
    }

    // A line that names no device is named in one warning; its number is left out, never
    // given to another device.
    void portsLinesThatNameNoDeviceAreNamedInOneWarning()
    {
        h->MapPort(1);
        AppSettings().setValue("Ports/COM5", "/dev/no-such-device");
        AppSettings().setValue("Ports/COM7", "");
        h->Create();
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].icon, QMessageBox::Warning);
        for (const char* line : {"COM5=/dev/no-such-device names no usable device", "COM7= names no usable device"})
            QVERIFY2(h->messages[0].text.contains(QString::fromUtf8(line)), qPrintable(h->messages[0].text));
        QVERIFY(h->messages[0].text.contains(AppSettings::FilePath()));
        QCOMPARE(h->Entries("ComboPort"), QStringList{"COM1"});
    }

    void firstRunChoosesTheFirstPortAnd300()
    {
        h->MapPort(2);
        h->MapPort(4);
        h->Create();
        QCOMPARE(h->List("ComboPort")->currentText(), QString("COM2"));
        QCOMPARE(h->List("Combt")->currentText(), QString("300"));
    }

    void theOpenedPortAndRateComeBack()
    {
        for (int port : {1, 3, 12})
            h->MapPort(port);
        h->Create();
        h->Open("COM12", "19200");
        QVERIFY(h->Button("cmdClosePort")->isEnabled());
        h->Create();
        QCOMPARE(h->List("ComboPort")->currentText(), QString("COM12"));
        QCOMPARE(h->List("Combt")->currentText(), QString("19200"));
    }

    void storedValuesThatAreNoPositions_data()
    {
        QTest::addColumn<QString>("comPort");
        QTest::addColumn<QString>("baudrate");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("rate");
        QTest::newRow("valid") << "1" << "5" << "COM3" << "9600";
        QTest::newRow("not numbers") << "abc" << "9600x" << "COM1" << "300";
        QTest::newRow("fractions") << "1.5" << "2.0" << "COM1" << "300";
        QTest::newRow("beyond the lists") << "7" << "12" << "" << "300";
        QTest::newRow("negative") << "-1" << "-3" << "" << "300";
    }

    void storedValuesThatAreNoPositions()
    {
        QFETCH(QString, comPort);
        QFETCH(QString, baudrate);
        QFETCH(QString, port);
        QFETCH(QString, rate);
        h->MapPort(1);
        h->MapPort(3);
        StoreConfig(comPort, baudrate);
        h->Create();
        QCOMPARE(h->List("ComboPort")->currentText(), port);
        QCOMPARE(h->List("Combt")->currentText(), rate);
    }

    void lineSettingListsOfferTheirEntries()
    {
        h->Create();
        QCOMPARE(h->Entries("StopBit"), (QStringList{"1", "2"}));
        QCOMPARE(h->Entries("Parity"), (QStringList{"None", "Odd", "Even"}));
        QCOMPARE(h->List("StopBit")->currentIndex(), 0);
        QCOMPARE(h->List("Parity")->currentIndex(), 0);
    }

    void enabledStatesFollowThePort()
    {
        Pty& line = h->MapPort(1);
        h->Create();
        using State = QList<bool>;
        //                    ComboPort, open, close, Combt, StopBit, Parity, Command1
        QCOMPARE(PanelState(), (State{true, true, false, true, true, true, true}));
        h->List("StopBit")->setCurrentIndex(1);
        h->List("Parity")->setCurrentIndex(2);
        h->Open("COM1", "4800");
        QCOMPARE(PanelState(), (State{false, false, true, false, false, false, false}));
        const termios settings = line.LineSettings();
        QCOMPARE(cfgetospeed(&settings), speed_t(B4800));
        QVERIFY(settings.c_cflag & CSTOPB);
        h->Button("cmdClosePort")->click();
        QCOMPARE(PanelState(), (State{true, true, false, true, true, true, true}));
        QVERIFY(h->messages.empty());
    }

    void aRefusedOpenSaysWhyAndLeavesThePanelUsable_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("deviceGone");
        QTest::addColumn<QString>("reason");
        QTest::newRow("43000") << "43000" << false << "PC端不支持波特率 43000";
        QTest::newRow("56000") << "56000" << false << "PC端不支持波特率 56000";
        QTest::newRow("device gone") << "9600" << true << "设备不存在或已拔出";
    }

    void aRefusedOpenSaysWhyAndLeavesThePanelUsable()
    {
        QFETCH(QString, rate);
        QFETCH(bool, deviceGone);
        QFETCH(QString, reason);
        h->MapPort(1);
        Pty& second = h->MapPort(2);
        h->Create();
        if (deviceGone)
            second.HangUp();

        h->Open("COM2", rate);
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].title, QString("VK35调试软件"));
        QCOMPARE(h->messages[0].icon, QMessageBox::Information);
        QVERIFY2(h->messages[0].text.contains("COM2") && h->messages[0].text.contains(reason),
                 qPrintable(h->messages[0].text));
        if (deviceGone)
            QVERIFY(h->messages[0].text.contains("无法打开该串口（" + second.SlavePath() + "："));
        QCOMPARE(PanelState(), (QList<bool>{true, true, false, true, true, true, true}));
        QCOMPARE(AppSettings().value("Config/ComPort").toString(), QString("1"));

        // Another port or rate can be tried at once.
        h->Open("COM1", "9600");
        QVERIFY(h->Button("cmdClosePort")->isEnabled());
    }

    // The PC side's rate is the list's text as shown; with none shown the open is refused by
    // name, and nothing is tried or stored.
    void anOpenWithoutARateIsRefused()
    {
        h->MapPort(1);
        h->Create();
        h->List("ComboPort")->setCurrentText("COM1");
        h->List("Combt")->setCurrentIndex(-1);
        h->Button("cmdOpenPort")->click();
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].text, QString("COM1 打开失败: 请从列表中选择波特率"));
        QCOMPARE(PanelState(), (QList<bool>{true, true, false, true, true, true, true}));
        QVERIFY(!AppSettings().contains("Config/Baudrate"));
    }

    void aVanishedDeviceClosesThePanel()
    {
        Pty& line = h->MapPort(1);
        h->Create();
        h->Open("COM1", "9600");
        QVERIFY(h->Button("cmdClosePort")->isEnabled());
        line.HangUp();
        QTRY_VERIFY_WITH_TIMEOUT(h->Button("cmdOpenPort")->isEnabled(), 5000);
        QCOMPARE(PanelState(), (QList<bool>{true, true, false, true, true, true, true}));
        QTRY_COMPARE_WITH_TIMEOUT(h->messages.size(), std::size_t{1}, 5000);
        QVERIFY(h->messages[0].text.contains("COM1"));
        QVERIFY(h->Monitor().contains("COM1 已断开"));
        h->window->SendCommand("01 03 00 28 00 01");
        QCOMPARE(h->messages.back().text, QString("串口未打开!"));
    }

    void theWindowIsFixedCentredAndTitled()
    {
        h->Create();
        QCOMPARE(h->window->windowTitle(), QString("VK35 调试软件 WWW.EXAMPLE.COM"));
        QCOMPARE(h->window->minimumSize(), h->window->maximumSize());
        QVERIFY(!(h->window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!h->window->windowIcon().isNull());
        QCOMPARE(h->window->font().family(), QString("宋体"));
    }
};

QTEST_MAIN(PortPanelTest)
#include "PortPanelTest.moc"
