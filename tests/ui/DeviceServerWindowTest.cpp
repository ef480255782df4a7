#include "serial/Global.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QLineEdit>
#include <QTcpServer>

#include <csignal>

// The window on a COM number mapped to a device server: the simulated module behind its TCP
// server, as a transparent server and as a Modbus TCP gateway. No new control: the port is
// chosen, opened and used as any other.
class DeviceServerWindowTest : public QObject {
    Q_OBJECT

    TempSettings settings;

    int Received(const WindowHarness& h) const { return static_cast<int>(h.Monitor().count(QStringLiteral("接收: "))); }

    bool Click(WindowHarness& h, const char* button)
    {
        const int before = Received(h);
        h.Button(button)->click();
        return QTest::qWaitFor([&] { return Received(h) > before; }, 5000);
    }

    // A loopback port that nothing listens on.
    static quint16 ClosedPort()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return 0;
        return server.serverPort();
    }

private slots:
    void init() { WindowHarness::ClearSettings(); }

    void readsAndWritesThroughTheServer_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::newRow("rtu over tcp") << QStringList{};
        QTest::newRow("rtu over tcp, sent in pieces 40 ms apart") << QStringList{"--pack-ms", "40"};
        QTest::newRow("modbus tcp gateway") << QStringList{"--mbap"};
        QTest::newRow("modbus tcp gateway, sent in pieces 40 ms apart") << QStringList{"--mbap", "--pack-ms", "40"};
    }

    void readsAndWritesThroughTheServer()
    {
        QFETCH(QStringList, serverArgs);
        std::vector<std::string> args{"--tcp", "0", "--address", "1", "--quiet", "--input", "CH1=0.25"};
        for (const QString& arg : serverArgs)
            args.push_back(arg.toStdString());
        SimProcess sim(args);
        AppSettings().setValue("Ports/COM1", QString::fromStdString(sim.DevicePath()));

        WindowHarness h;
        h.Create();
        QVERIFY(h.Entries("ComboPort").contains("COM1"));
        h.Find<QLineEdit>("Slaveaddr")->setText("1");
        h.Open("COM1", "9600");
        QVERIFY2(h.messages.empty(), h.messages.empty() ? "" : qPrintable(h.messages.front().text));

        QVERIFY(Click(h, "Command8"));
        QCOMPARE(h.Find<QLineEdit>("CH1")->text(), QString("25"));

        // A write the module echoes, then read back: the reply came whole, CRC and all.
        h.List("CHx")->setCurrentIndex(2);
        h.Find<QLineEdit>("Conversion_H")->setText("12.5");
        QVERIFY(Click(h, "Command50"));
        QVERIFY(!h.Monitor().contains("异常响应"));
        h.Find<QLineEdit>("Conversion_H")->setText(" ");
        QVERIFY(Click(h, "Command51"));
        QCOMPARE(h.Find<QLineEdit>("Conversion_H")->text(), QString("12.5"));

        h.window.reset();
        QCOMPARE(sim.Stop(SIGTERM), 0);
    }

    // The window takes a reply's end from a silence of 100 ms and reads it 300 ms later (its
    // response timer): pieces a server sends closer than about 400 ms make one reply. Further
    // apart, the first piece is read alone, fails its CRC and shows nothing, as a silent module
    // does; the rest fails its CRC too. Never a wrong value.
    void packingAgainstTheWindowsSilence_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("packMs");
        QTest::addColumn<bool>("whole");
        // The eight channels' reply takes 350 ms on the serial side at 600 baud, 700 ms at 300.
        QTest::newRow("pieces 80 ms apart") << "600" << "80" << true;
        QTest::newRow("pieces 250 ms apart") << "600" << "250" << true;
        QTest::newRow("pieces 650 ms apart") << "300" << "650" << false;
    }

    void packingAgainstTheWindowsSilence()
    {
        QFETCH(QString, baud);
        QFETCH(QString, packMs);
        QFETCH(bool, whole);
        SimProcess sim({"--tcp", "0", "--baud", baud.toStdString(), "--pack-ms", packMs.toStdString(), "--quiet",
                        "--input", "CH1=0.25"});
        AppSettings().setValue("Ports/COM1", QString::fromStdString(sim.DevicePath()));
        WindowHarness h;
        h.Create();
        h.Find<QLineEdit>("Slaveaddr")->setText("1");
        h.Open("COM1", baud);
        QVERIFY(h.messages.empty());
        if (whole) {
            QVERIFY(Click(h, "Command12"));
            QCOMPARE(h.Find<QLineEdit>("CH1")->text(), QString("25"));
        } else {
            h.Button("Command12")->click();
            // The whole reply has left the server after 1.6 s, and its rest been read 400 ms later.
            QTest::qWait(3500);
            QCOMPARE(Received(h), 0);
            QCOMPARE(h.Find<QLineEdit>("CH1")->text().trimmed(), QString());
        }
        QVERIFY(h.messages.empty());
        h.window.reset();
        QCOMPARE(sim.Stop(SIGTERM), 0);
    }

    // The server's serial side keeps its rate, so the search tries a server's port once,
    // at the factory rate, where a serial port gets every rate.
    void theSearchTriesADeviceServerAtOneRate()
    {
        SimProcess sim({"--tcp", "0", "--address", "1", "--quiet"});
        AppSettings().setValue("Ports/COM1", QString::fromStdString(sim.DevicePath()));
        WindowHarness h;
        h.Create();
        h.Button("Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(h.Monitor().contains(QStringLiteral("检测完成!")), 30000);
        QCOMPARE(h.Monitor().count(QStringLiteral("开始检测: COM-1,")), 1);
        QVERIFY(h.Monitor().contains(QStringLiteral("完成检测: COM-1, 波特率 = 9600, 通讯正常")));
        QCOMPARE(h.List("Combt")->currentText(), QString("9600"));
        h.window.reset();
        QCOMPARE(sim.Stop(SIGTERM), 0);
    }

    // Listing the ports reaches no server: a server that is not there is still listed, and
    // only opening it says why it cannot be used.
    void listingConnectsToNothingAndOpeningSaysWhy()
    {
        const quint16 closed = ClosedPort();
        QVERIFY(closed != 0);
        const QString url = QStringLiteral("rtuovertcp://127.0.0.1:%1").arg(closed);
        AppSettings().setValue("Ports/COM7", url);

        WindowHarness h;
        h.Create();
        QVERIFY(h.Entries("ComboPort").contains("COM7"));
        h.Open("COM7", "9600");
        QCOMPARE(h.messages.size(), std::size_t{1});
        QVERIFY2(h.messages.front().text.contains(QStringLiteral("无法连接 %1：连接被拒绝").arg(url)),
                 qPrintable(h.messages.front().text));
    }

    // Two programs on this machine never share one server link: the endpoint is locked.
    void aSecondLibraryOnTheSameServerIsRefused()
    {
        SimProcess sim({"--tcp", "0", "--quiet"});
        AppSettings().setValue("Ports/COM1", QString::fromStdString(sim.DevicePath()));
        QtPortLibrary first([](int port) { return PortMap::ConfiguredPorts().value(port); });
        QtPortLibrary second([](int port) { return PortMap::ConfiguredPorts().value(port); });
        QCOMPARE(first.sio_open(1), SIO_OK);
        QCOMPARE(first.sio_ioctl(1, Global::BaudToCode(9600), BIT_8 | STOP_1 | P_NONE), SIO_OK);
        QCOMPARE(second.sio_open(1), SIO_OK);
        QCOMPARE(second.sio_ioctl(1, Global::BaudToCode(9600), BIT_8 | STOP_1 | P_NONE), SIO_OPENFAIL);
        QVERIFY2(QString::fromStdString(second.LastErrorText(1)).contains(QStringLiteral("正被另一个程序使用")),
                 second.LastErrorText(1).c_str());
        QCOMPARE(first.sio_close(1), SIO_OK);
        QCOMPARE(sim.Stop(SIGTERM), 0);
    }

    // A mapping the window cannot read is refused by name, before anything is opened.
    void aMalformedUrlIsARefusedLine()
    {
        AppSettings().setValue("Ports/COM3", "udp://127.0.0.1:502");
        AppSettings().setValue("Ports/COM4", "rtuovertcp://127.0.0.1");
        const auto refused = PortMap::RefusedPorts();
        QVERIFY2(refused.value(3).startsWith("COM3=udp://127.0.0.1:502 has the unknown scheme"), qPrintable(refused.value(3)));
        QVERIFY2(refused.value(4).contains("no standard one"), qPrintable(refused.value(4)));
        QVERIFY(!PortMap::Devices().contains(3));
    }
};

QTEST_MAIN(DeviceServerWindowTest)
#include "DeviceServerWindowTest.moc"
