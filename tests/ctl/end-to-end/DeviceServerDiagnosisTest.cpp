/*
 * Tests the vk35ctl doctor and listen commands against device servers on loopback: the simulator
 * in transparent or gateway mode, a QTcpServer of the test's own that copies a bus, and a port
 * that nothing listens on. Each case starts a server, runs vk35ctl as a separate process with the
 * server's URL, and checks its exit code and output. For JSON output, the test compares the
 * finding ids in order and the health counters. The listener case writes prepared frames in small
 * pieces and compares the exchanges the listener reports.
 */
#include "codec/Module1.h"
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/TempSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace CtlProcess;

// doctor and listen on a module behind a device server: the simulator's, a server of the
// test's own that copies a bus, and a port that nothing listens on.
class DeviceServerDiagnosisTest : public QObject {
    Q_OBJECT

    TempSettings settings;

    // A loopback port that nothing listens on.
    static quint16 ClosedPort()
    {
        // Asking for port 0 lets the system pick a free port; the server is destroyed on return,
        // so the port is closed again once the caller gets its number.
        QTcpServer server;
        // A failed listen yields 0, which then goes into the URL unchanged.
        if (!server.listen(QHostAddress::LocalHost, 0))
            return 0;
        return server.serverPort();
    }

    // Collects the id of each finding in report order; a report with no findings array gives an
    // empty list, which matches the rows that expect no finding.
    static QStringList Ids(const QJsonObject& report)
    {
        QStringList ids;
        for (const QJsonValue& finding : report["findings"].toArray())
            ids << finding.toObject()["id"].toString();
        return ids;
    }

    // The scheme tells vk35ctl how to frame the exchange. When it disagrees with the simulator's
    // --mbap, the run is expected to end with the wrong_mode finding.
    static QString Scheme(bool mbap) { return mbap ? "tcp" : "rtuovertcp"; }

    // Appends the CRC from Module1::AppendCrc to the given bytes and copies the result into a
    // QByteArray, so it can be written to a socket.
    static QByteArray Frame(std::initializer_list<std::uint8_t> bytes)
    {
        const Module1::Bytes framed = Module1::AppendCrc(Module1::Bytes(bytes));
        return QByteArray(reinterpret_cast<const char*>(framed.data()), static_cast<qsizetype>(framed.size()));
    }

private slots:
    // simArgs go to the simulator after --tcp 0. namedAsGateway picks the URL scheme. exitCode and
    // findings are what doctor must report for that combination.
    void doctorFindsWhatTheServerDoes_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("namedAsGateway");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("findings");
        QTest::newRow("a transparent server") << QStringList{} << false << 0 << QStringList{};
        QTest::newRow("a gateway") << QStringList{"--mbap"} << true << 0 << QStringList{};
        QTest::newRow("a gateway named as transparent") << QStringList{"--mbap"} << false << 1
                                                        << QStringList{"wrong_mode"};
        QTest::newRow("a transparent server named as a gateway") << QStringList{} << true << 1
                                                                 << QStringList{"wrong_mode"};
        QTest::newRow("a slow server") << QStringList{"--tcp-latency", "700"} << false << 1
                                       << QStringList{"slow_server"};
        QTest::newRow("replies in pieces") << QStringList{"--baud", "1200", "--pack-ms", "35"} << false << 1
                                           << QStringList{"split"};
        // The simulator answers at station 7 only, so doctor finds no module, and this is the one
        // row expecting exit 3.
        QTest::newRow("no module at the station") << QStringList{"--address", "7"} << false << 3
                                                        << QStringList{"no_module"};
    }

    void doctorFindsWhatTheServerDoes()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, namedAsGateway);
        QFETCH(int, exitCode);
        QFETCH(QStringList, findings);
        // The port is taken from after the last ':' of the simulator's device address and put into
        // a URL with the row's scheme.
        SimModule sim(QStringList{"--tcp", "0"} + simArgs);
        const QString port = sim.Device().section(':', -1);
        const QString url = Scheme(namedAsGateway) + "://127.0.0.1:" + port;

        const Finished run = RunCtl({"doctor", url, "--reads", "5", "--json"});
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(Ids(report), findings);
        QCOMPARE(report["connected"].toBool(), true);
        // Only a clean run and the slow-server row expect every one of the 5 reads answered and a
        // measured server latency.
        if (findings.isEmpty() || findings.front() == "slow_server") {
            const QJsonObject health = report["health"].toObject();
            QCOMPARE(health["replies"].toInt(), 5);
            QVERIFY(health.contains("server_latency_ms"));
        }
    }

    void doctorNamesARefusedAndABusyServer()
    {
        // With nothing listening, doctor must exit 3 and say so in its plain-text report.
        const Finished refused = RunCtl({"doctor", QString("rtuovertcp://127.0.0.1:%1").arg(ClosedPort())});
        QCOMPARE(refused.exitCode, 3);
        QVERIFY2(refused.out.contains("connection refused"), qPrintable(refused.out));

        SimModule sim({"--tcp", "0"});
        // This first client connects and stays connected, so doctor arrives as a second client and
        // must report the server busy, with no_connection as its only finding.
        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, sim.Device().section(':', -1).toUShort());
        QVERIFY(first.waitForConnected(GenerousMs));
        const Finished busy = RunCtl({"doctor", sim.Device(), "--json"});
        QCOMPARE(busy.exitCode, 3);
        const QJsonObject report = QJsonDocument::fromJson(busy.out.toUtf8()).object();
        QCOMPARE(Ids(report), QStringList{"no_connection"});
        QVERIFY2(report["findings"].toArray()[0].toObject()["finding"].toString().contains("busy"), qPrintable(busy.out));
    }

    void listenRefusesAGateway()
    {
        const Finished run = RunCtl({"listen", QString("tcp://127.0.0.1:%1").arg(ClosedPort())});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("rtuovertcp://"), qPrintable(run.err));
    }

    // A transparent server copies the bus in pieces of its own making: the listener cuts the
    // exchanges by length and CRC wherever the pieces fall.
    void listenCutsACopiedBusByLengthAndCrc()
    {
        // The test's own server stands in for a transparent device server, and the listener
        // connects to it as a client.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QProcess listener;
        listener.start(QStringLiteral(VK35CTL_PATH),
                       {"listen", QString("rtuovertcp://127.0.0.1:%1").arg(server.serverPort()), "--json", "--count",
                        "3"});
        listener.closeWriteChannel();
        QVERIFY(server.waitForNewConnection(GenerousMs));
        // The listener's connection, on which the copied bus traffic is written.
        QTcpSocket* bus = server.nextPendingConnection();

        const QByteArray readCh1 = Frame({1, 0x03, 0x00, 0x28, 0x00, 0x01});
        const QByteArray ch1 = Frame({1, 0x03, 0x02, 0x00, 0xFA});
        const QByteArray readStation = Frame({1, 0x03, 0x00, 0x1E, 0x00, 0x01});
        const QByteArray station = Frame({1, 0x03, 0x02, 0x00, 0x05});
        const QByteArray writeLimit = Frame({1, 0x06, 0x00, 0x3C, 0x00, 0x78});
        // Six frames, 46 bytes in all, giving three exchanges; the write frame appears twice
        // because the reply to it repeats it.
        const QByteArray copied = readCh1 + ch1 + readStation + station + writeLimit + writeLimit;
        // Pieces that straddle the frames, with pauses far longer than a frame gap inside them.
        for (qsizetype from = 0; from < copied.size(); from += 5) {
            // At 5 bytes a piece, the loop writes 10 pieces, the last holding a single byte, since
            // mid clamps at the end.
            bus->write(copied.mid(from, 5));
            QVERIFY(bus->waitForBytesWritten(GenerousMs));
            QTest::qWait(30);
        }
        const Finished run = Wait(listener);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QStringList meanings;
        // The listener prints one JSON object per line; each becomes "kind meaning" so all three
        // exchanges are compared at once.
        for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
            meanings << event["kind"].toString() + " " + event["meaning"].toString();
        }
        QCOMPARE(meanings, (QStringList{"ok 读 CH1 → 25", "ok 读 站地址设置 → 5", "ok 写 上限 CH1 = 12 → 确认"}));
    }
};

// Runs the test functions without a GUI application.
QTEST_GUILESS_MAIN(DeviceServerDiagnosisTest)
#include "DeviceServerDiagnosisTest.moc"
