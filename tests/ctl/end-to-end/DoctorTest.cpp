/*
 * Tests vk35ctl doctor against a simulated RS-485 module, or a silent pty, mapped to COM1, with
 * one fault at a time. Each case starts the simulator with a fault option and maps its device to
 * COM1 before running doctor as a process. It then parses the JSON report for the finding ids in
 * order, the health counters and the before_reads summary. Plain-text runs are checked for the
 * hints and wording a user sees. The data-driven cases share one body per fault family, with the
 * expected outcome in the row.
 */
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/Pty.h"
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace CtlProcess;

// vk35ctl doctor against a simulated module with one fault at a time.
class DoctorTest : public QObject {
    Q_OBJECT

    TempSettings settings;

private slots:
    // Clears the vk35tool settings before each test function, so nothing an earlier test stored
    // there carries into the next.
    void init() { QSettings(QStringLiteral("vk35tool"), QStringLiteral("vk35tool")).clear(); }

    // countedIn names the health counter that must end above zero, showing the fault was seen in
    // the counted reads and not only named.
    void eachFaultGivesItsFindingAndHint_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("doctorArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QString>("countedIn");

        // A fault-free module gives exit 0, no findings and at least one reply.
        QTest::newRow("healthy") << QStringList{} << QStringList{} << 0 << QStringList{} << QStringList{} << "replies";
        // A generous margin: on a busy machine an echo and reply that come late would otherwise
        // be heard after the exchange, as frames doctor did not send.
        QTest::newRow("echo") << QStringList{"--echo"} << QStringList{"--timeout-margin", "1000"} << 0 << QStringList{"echo"}
                              << QStringList{"nothing to mend: vk35ctl and the window take the echo off"} << "echoed";
        // A fixed seed makes the corrupted replies fall the same way on every run. Exit 1 marks
        // findings that need action, unlike the echo row, which exits 0.
        QTest::newRow("noise") << QStringList{"--noise", "0.5", "--seed", "7"} << QStringList{"--reads", "20"} << 1
                               << QStringList{"noise"} << QStringList{"replies had the right length and a wrong CRC", "120 Ω terminator"} << "wrong_crc";
        QTest::newRow("slow") << QStringList{"--latency", "300"} << QStringList{"--reads", "4"} << 1
                              << QStringList{"slow"} << QStringList{"latency timer"} << "replies";
        QTest::newRow("clash") << QStringList{"--clash"} << QStringList{"--reads", "5"} << 1 << QStringList{"clash"}
                               << QStringList{"two modules answer station 1", "power one of them off"} << "garbled";
        QTest::newRow("rate") << QStringList{"--baud", "19200"} << QStringList{} << 1 << QStringList{"settings"}
                              << QStringList{"the module answers at 19200 8 N 1", "use --baud 19200 --parity none --address 1"} << "no_reply";
        QTest::newRow("station") << QStringList{"--address", "7"} << QStringList{} << 1 << QStringList{"station"}
                                 << QStringList{"use --address 7"} << "no_reply";
        // The simulator stays silent for 1500 ms after start, so doctor sees no reply at first and
        // names a module that has just powered up.
        QTest::newRow("power-up") << QStringList{"--boot", "1500"} << QStringList{} << 1 << QStringList{"powerup"}
                                  << QStringList{"it has just powered up", "复位通信参数"} << "no_reply";
        // Two faulty channels give two findings with the same id, "channel", listed once each.
        QTest::newRow("channels") << QStringList{"--input", "CH3=open", "--input", "CH6=over"} << QStringList{} << 1
                                  << QStringList{"channel", "channel"} << QStringList{"CH3 reports 开路 (4~20mA)", "wiring on CH3: the loop is open", "CH6 reports 短路 (4~20mA)"}
                                  << "replies";
    }

    void eachFaultGivesItsFindingAndHint()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, doctorArgs);
        QFETCH(int, exitCode);
        QFETCH(QStringList, findings);
        QFETCH(QStringList, says);
        QFETCH(QString, countedIn);

        SimModule sim(simArgs);
        MapPort(1, sim.Device());
        // Ten reads by default, with the row's own arguments added after them.
        const Finished run = RunCtl(QStringList{"doctor", "COM1", "--reads", "10", "--json"} + doctorArgs);
        QCOMPARE(run.exitCode, exitCode);
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        const QJsonArray list = report["findings"].toArray();
        QStringList ids;
        for (const QJsonValue& finding : list)
            ids << finding["id"].toString();
        QCOMPARE(ids, findings);
        // Hint texts are searched in the raw JSON text, so they must appear there unescaped.
        for (const QString& text : says)
            QVERIFY2(run.out.contains(text), qPrintable(run.out));
        QVERIFY2(report["health"][countedIn].toInt() > 0, qPrintable(run.out));
    }

    // The simulator's bus plays a master polling at full speed, or resting after each exchange;
    // it answers none of doctor's reads.
    void aLineAnotherMasterUsesIsAFindingAndNoClash_data()
    {
        // sends is whether doctor is expected to put requests on the line; reads is how many it is
        // asked for.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("doctorArgs");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<int>("reads");

        // Without --force, doctor holds back from a line that is never quiet and exits 1. Forced,
        // it sends anyway and exits 3, since no read gets an answer.
        QTest::newRow("never quiet") << QStringList{"--bus"} << QStringList{} << "busy" << false << 5;
        QTest::newRow("never quiet, forced") << QStringList{"--bus"} << QStringList{"--force"} << "busy" << true << 5;
        // Enough reads to outlast a rest of the master's: one exchange is no master, two are.
        QTest::newRow("polled now and then") << QStringList{"--bus", "--bus-pause", "300"} << QStringList{}
                                              << "master" << false << 200;
    }

    void aLineAnotherMasterUsesIsAFindingAndNoClash()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, doctorArgs);
        QFETCH(QString, finding);
        QFETCH(bool, sends);
        QFETCH(int, reads);

        SimModule sim(simArgs);
        MapPort(1, sim.Device());
        const Finished run =
            RunCtl(QStringList{"doctor", "COM1", "--reads", QString::number(reads), "--json"} + doctorArgs);
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QStringList ids;
        for (const QJsonValue& listed : report["findings"].toArray())
            ids << listed["id"].toString();
        // A simulator held up 100 ms by a busy machine leaves a real silence on the line.
        const bool silenceSeen = report["before_reads"]["quiet"].toBool();
        QVERIFY2(!ids.isEmpty() && (ids.front() == finding || (ids.front() == "master" && silenceSeen)),
                 qPrintable(run.out));
        QVERIFY2(!ids.contains("clash") && !ids.contains("noise"), qPrintable(run.out));
        // The other master's traffic must have been heard, either before doctor's reads or among
        // them.
        QVERIFY2(report["before_reads"]["frames"].toInt() > 0 || report["health"]["foreign_frames"].toInt() > 0,
                 qPrintable(run.out));
        QVERIFY2(run.out.contains("a second"), qPrintable(run.out));
        // Doctor sends nothing into another master's traffic unless told to. It may start in
        // one of the master's rests: then it stops at the second request it did not send.
        const int sent = report["health"]["reads"].toInt();
        QCOMPARE(report["held_back"].toBool(), !sends);
        // For busy, sent > 0 must equal sends. For the resting master, doctor stops early, so sent
        // stays below the 200 asked; with 300 ms rests that is at most one exchange into the run.
        QVERIFY2(finding == "busy" ? (sent > 0) == sends : sent < reads, qPrintable(run.out));
        QCOMPARE(run.exitCode, sends ? 3 : 1);
    }

    void echoedRepliesAreStillRead()
    {
        SimModule sim({"--echo"});
        MapPort(1, sim.Device());
        // Six reads on an echoing line must count six echoes and six replies. The wide margin
        // keeps a late reply from falling outside its exchange.
        const Finished run = RunCtl({"doctor", "COM1", "--reads", "6", "--json", "--timeout-margin", "1000"});
        const QJsonObject health = QJsonDocument::fromJson(run.out.toUtf8()).object()["health"].toObject();
        QCOMPARE(health["echoed"].toInt(), 6);
        QCOMPARE(health["replies"].toInt(), 6);
    }

    void silentLineExitsThree()
    {
        // A pty with nothing behind it never answers, so doctor exits 3 with "silent" as its only
        // finding.
        Pty silent;
        MapPort(1, silent.SlavePath());
        const Finished run = RunCtl({"doctor", "COM1", "--reads", "5", "--json"});
        QCOMPARE(run.exitCode, 3);
        const QJsonArray list = QJsonDocument::fromJson(run.out.toUtf8()).object()["findings"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0]["id"].toString(), QStringLiteral("silent"));
    }

    // What a program before doctor left in the port is dropped and told, in words that count.
    void dropsWhatWaitedInThePortAndSaysSo_data()
    {
        // left is written into the port before doctor opens it. says must give the exact count, in
        // singular or plural, in the language asked for.
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("says");

        QTest::newRow("one byte") << QByteArray(1, '\x01') << "en"
                                  << "Before listening: dropped 1 byte that waited in the port from before\n";
        QTest::newRow("a reply") << QByteArray("\x01\x03\x02\x00\x01\x79\x84", 7) << "en"
                                 << "Before listening: dropped 7 bytes that waited in the port from before\n";
        QTest::newRow("a reply, in Chinese") << QByteArray("\x01\x03\x02\x00\x01\x79\x84", 7) << "zh_CN"
                                             << "监听之前: 丢弃了端口中此前留下的 7 个字节\n";
    }

    void dropsWhatWaitedInThePortAndSaysSo()
    {
        QFETCH(QByteArray, left);
        QFETCH(QString, lang);
        QFETCH(QString, says);

        Pty silent;
        MapPort(1, silent.SlavePath());
        // These bytes wait unread in the pty until doctor opens COM1 and drops them before
        // listening.
        silent.Write(left);
        const Finished run = RunCtl({"doctor", "COM1", "--reads", "3", "--lang", lang});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.out.contains(says), qPrintable(run.out));
    }

    // read gives up on a module that answers after 120 ms; its late reply is no other master,
    // and doctor reads on.
    void aLateReplyLeftByAnotherProgramIsNoOtherMaster()
    {
        SimModule sim({"--latency", "120"});
        MapPort(1, sim.Device());
        // read gives up on the 120 ms reply, so the reply arrives after read has exited and is
        // still in the line when doctor starts.
        RunCtl({"read", "COM1"});
        const Finished run = RunCtl({"doctor", "COM1", "--reads", "5", "--json"});
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QStringList ids;
        for (const QJsonValue& listed : report["findings"].toArray())
            ids << listed["id"].toString();
        QVERIFY2(!ids.contains("master") && !ids.contains("busy"), qPrintable(run.out));
        QVERIFY2(!report["held_back"].toBool(), qPrintable(run.out));
        // All five of doctor's own reads must be answered even with the leftover reply in the
        // line.
        QCOMPARE(report["health"]["reads"].toInt(), 5);
        QCOMPARE(report["health"]["replies"].toInt(), 5);
        // Heard, a late reply is named as a stray frame.
        QVERIFY2(report["before_reads"]["frames"].toInt() == 0 || ids.contains("stray"), qPrintable(run.out));
    }

    // The latency timer of the FTDI adapter behind the port, from a sysfs tree of the test's.
    void namesTheAdaptersLatencyTimerAndHowToSetIt()
    {
        // Builds a small sysfs and /dev tree: a latency_timer file holding 16, a ttyUSB7 link to
        // the simulator, and a by-id link that resolves to it through "../../ttyUSB7".
        SimModule sim({"--latency", "100"});
        QTemporaryDir tree;
        QVERIFY(QDir().mkpath(tree.filePath("sys/bus/usb-serial/devices/ttyUSB7")));
        QVERIFY(QDir().mkpath(tree.filePath("dev/serial/by-id")));
        const QString timer = tree.filePath("sys/bus/usb-serial/devices/ttyUSB7/latency_timer");
        QFile file(timer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("16\n");
        file.close();
        QVERIFY(QFile::link(sim.Device(), tree.filePath("dev/ttyUSB7")));
        QVERIFY(QFile::link("../../ttyUSB7", tree.filePath("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")));
        MapPort(1, tree.filePath("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // VK35_SYSFS_ROOT points doctor at the test's tree in place of the system's /sys.
        environment.insert("VK35_SYSFS_ROOT", tree.filePath("sys"));

        const Finished run = RunCtl({"doctor", "COM1", "--reads", "4"}, environment);
        // A 16 ms timer with a 100 ms module latency gives a finding, so the run exits 1 with the
        // ways to set the timer to 1.
        QCOMPARE(run.exitCode, 1);
        for (const char* says : {"USB adapter ttyUSB7: latency timer 16 ms\n", "ttyUSB7's is 16 ms now",
                                 "echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB7/latency_timer",
                                 "ATTR{latency_timer}=\"1\"", "Latency Timer (msec) = 1"})
            QVERIFY2(run.out.contains(says), qPrintable(says + ("\nnot in\n" + run.out)));
        const Finished json = RunCtl({"doctor", "COM1", "--reads", "4", "--json"}, environment);
        QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).object()["latency_timer_ms"].toInt(), 16);
        // The file still reads 16 after both runs: doctor names the setting and how to change it,
        // but leaves the file unchanged.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("16\n"));
    }

    void reportsTheReplyTimeBesideTheWireTime()
    {
        SimModule sim({});
        MapPort(1, sim.Device());
        const Finished run = RunCtl({"doctor", "COM1", "--reads", "5"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("sent 5, replies 5"), qPrintable(run.out));
        // By default '.' does not match a newline, so the median and the wire time must be on the
        // same line, median first.
        QVERIFY2(run.out.contains(QRegularExpression("median [0-9.]+ ms.*wire time [0-9.]+ ms")), qPrintable(run.out));
        QVERIFY2(run.out.contains("No findings"), qPrintable(run.out));
    }
};

// Runs the test functions without a GUI application.
QTEST_GUILESS_MAIN(DoctorTest)
#include "DoctorTest.moc"
