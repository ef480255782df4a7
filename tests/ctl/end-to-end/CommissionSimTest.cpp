/*
 * Runs the vk35ctl program as a child process against simulated modules mapped to COM ports, and
 * checks its exit status, what it prints, the JSON records and the commissioning.csv table it
 * writes, and what each module holds afterwards. initTestCase saves a fresh module's configuration
 * and builds the cabinet template from it. The whole-run rows and the batch run copy their records
 * into one shared folder, and the report test, declared last, reads them, so it relies on Qt Test
 * running the slots in declaration order. Runs started with QProcess let a test act in the middle
 * of a run: it swaps a cable symlink, sends a signal or fills a disk.
 */
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>
#include <set>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using namespace CtlProcess;

// Waits until the process has written `text` on its error stream, gathering it in `err`.
bool WaitForError(QProcess& process, QString& err, const QString& text)
{
    // qWaitFor polls the lambda until it is true or GenerousMs runs out. An exited process also
    // ends the wait, so the last check tells the text arriving from an early exit. Each poll
    // appends to err, so a caller clears err to match only text written after that point.
    return QTest::qWaitFor(
        [&] {
            err += QString::fromUtf8(process.readAllStandardError());
            return err.contains(text) || process.state() == QProcess::NotRunning;
        },
        GenerousMs)
           && err.contains(text);
}

}  // namespace

// Whole commissioning runs against simulated modules; their records make the report.
class CommissionSimTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    // Holds templates, run folders and copies; it is removed with the test object.
    QTemporaryDir files;
    // The folder each whole run and the batch run copy its records into, for the report test at
    // the end.
    QString records;
    QString cabinet;  // the template: the factory configuration at 19200 baud, station 11
    // The configuration of a module as it comes; a diff against it showing no change proves a run
    // left the module untouched.
    QJsonObject factory;

    QString File(const QString& name) const { return files.filePath(name); }

    // The random ID of the module on COMn at this rate and station; 0 when none answers.
    static int ReadId(int port, int baud, int station)
    {
        // The scan is limited to one port, one rate and one station, with a margin of 1000 for
        // slow replies. With --json standard output is a JSON array; exactly one entry gives its
        // id, while none, or output that does not parse as an array, gives 0.
        const Finished scan = RunCtl({"scan", "--ports", QString::number(port), "--rates", QString::number(baud),
                                      "--addresses", QString::number(station), "--timeout-margin", "1000", "--json"});
        const QJsonArray found = QJsonDocument::fromJson(scan.out.toUtf8()).array();
        return found.size() == 1 ? found.first().toObject()["id"].toInt() : 0;
    }

    // The records written in `dir`, by file name.
    static QList<QJsonObject> Records(const QString& dir)
    {
        QList<QJsonObject> found;
        // Sorted by name so the order is the same from run to run.
        for (const QString& name : QDir(dir).entryList({"vk35-*.json"}, QDir::Files, QDir::Name))
            found << ReadJson(QDir(dir).filePath(name));
        return found;
    }

private slots:
    void initTestCase()
    {
        records = File("records");
        QVERIFY(QDir().mkpath(records));
        // A module started with no options, at the settings the rows below call the old ones, 9600
        // 8 N 1, station 1.
        SimModule module({});
        MapPort(1, module.Device());
        // The template is this saved configuration with only baud and station changed, so a run
        // against a fresh module writes those two.
        QCOMPARE(RunCtl({"save", "COM1", "-o", File("factory.json")}).exitCode, 0);
        factory = ReadJson(File("factory.json"));
        QJsonObject wanted = factory;
        wanted["baud"] = 19200;
        wanted["station"] = 11;
        cabinet = File("cabinet.json");
        WriteJson(cabinet, wanted);
    }

    // Each test starts with the tool's stored preferences cleared, so nothing one run keeps
    // affects the next.
    void init() { QSettings(QStringLiteral("vk35tool"), QStringLiteral("vk35tool")).clear(); }

    // Per row: options for the simulated module, extra vk35ctl options, the expected exit status,
    // the record's result, the station the module answers at afterwards, its line settings, the
    // channels the record lists as failed, and a piece of text the output must hold.
    void wholeRun_data()
    {
        QTest::addColumn<QStringList>("sim");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("station");  // where the module answers at the end
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QString>("said");

        QTest::newRow("factory module to station 11 at 19200")
            << QStringList{} << QStringList{} << 0 << "PASS" << 11 << "19200 8 N 1" << QStringList{}
            << "confirmed at COM1";
        // The module's settings are not given to the tool, so it must search for them before it
        // can write the template.
        QTest::newRow("module left at 115200 station 7 found and commissioned")
            << QStringList{"--baud", "115200", "--address", "7"} << QStringList{} << 0 << "PASS" << 11
            << "19200 8 N 1" << QStringList{} << "at 115200 8 N 1, station 7";
        // Found after a probe at every faster rate: the slowest rate waits longest to be heard.
        QTest::newRow("module at 300 baud found and commissioned")
            << QStringList{"--baud", "300"} << QStringList{} << 0 << "PASS" << 11 << "19200 8 N 1" << QStringList{}
            << "at 300 8 N 1, station 1";
        // The status text is the one the module reports for an open channel, shown as it comes
        // back.
        QTest::newRow("open channel fails, its line naming the step, what came back and what to try")
            << QStringList{"--input", "CH3=open"} << QStringList{} << 1 << "FAIL" << 11 << "19200 8 N 1"
            << QStringList{"CH3"}
            << "\n  prove: CH3 status: 开路 in 5 of 5 samples; next: check the sensor on CH3 and its wiring\n";
        // CH1 and CH2 get the same input, yet only CH1 fails: the later --expect sets CH1 alone to
        // 60±1, while CH2 is still judged against the range that "all" set.
        QTest::newRow("reference outside its tolerance fails")
            << QStringList{"--input", "CH1=0.5", "--input", "CH2=0.5", "--input", "CH3=0.3", "--input", "CH4=0.3",
                           "--input", "CH5=0.3", "--input", "CH6=0.3", "--input", "CH7=0.3", "--input", "CH8=0.3"}
            << QStringList{"--expect", "all=50±0.5", "--expect", "CH1=60±1"} << 1 << "FAIL" << 11 << "19200 8 N 1"
            << QStringList{"CH1", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"} << "failed: CH1 CH3";
        // The module keeps answering at 9600 station 1, so the row expects station 1 and that
        // line, with no failed channels.
        QTest::newRow("module ignoring its restart is found at its old settings")
            << QStringList{"--no-restart"} << QStringList{} << 1 << "FAIL" << 1 << "9600 8 N 1" << QStringList{}
            << "answers at its old settings 9600 8 N 1, station 1: it did not restart";
        // How a technician repairs a module whose store was garbled: the template overwrites it.
        QTest::newRow("analog type the module cannot hold repaired")
            << QStringList{"--preset", "0xC8=65529"} << QStringList{} << 0 << "PASS" << 11 << "19200 8 N 1"
            << QStringList{} << "changed CH1 analog_type: not in the module's list (code 65529) -> 4~20mA";
        // On a bus the module is addressed at its own station 5 and renumbered to 21, which the
        // row expects it to answer at.
        QTest::newRow("bus station renumbered")
            << QStringList{"--baud", "19200", "--address", "5"}
            << QStringList{"--stations", "5", "--renumber", "21", "--baud", "19200"} << 0 << "PASS" << 21
            << "19200 8 N 1" << QStringList{} << "confirmed at COM1";
    }

    void wholeRun()
    {
        QFETCH(QStringList, sim);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, result);
        QFETCH(int, station);
        QFETCH(QString, line);
        QFETCH(QStringList, failed);
        QFETCH(QString, said);

        // A fresh module for each row, mapped to COM1 over whatever the previous row left there.
        SimModule module(sim);
        MapPort(1, module.Device());
        // Each row gets its own records folder, so Records(dir) below sees only this run's files.
        const QString dir = File(QStringLiteral("run-%1").arg(QTest::currentDataTag()));
        // The operator name mixes Chinese with angle brackets; it must come back unchanged in the
        // record and later appear as text in the HTML report.
        const Finished run = RunCtl(QStringList{"commission", "COM1", cabinet, "--records", dir, "--samples", "5",
                                                "--operator", "测试 <bench>"}
                                    + options);
        const QString all = run.out + run.err;
        // QVERIFY2 rather than QCOMPARE so a wrong status prints everything the run wrote.
        QVERIFY2(run.exitCode == exitCode, qPrintable(all));
        QVERIFY2(all.contains(said), qPrintable(all));

        const QList<QJsonObject> written = Records(dir);
        // Each commissioning writes exactly one record, whatever its verdict.
        QCOMPARE(written.size(), 1);
        const QJsonObject record = written.front();
        QCOMPARE(record["result"].toString(), result);
        QCOMPARE(record["station"].toInt(), station);
        QCOMPARE(record["line"].toString(), line);
        QCOMPARE(record["operator"].toString(), QStringLiteral("测试 <bench>"));
        QStringList failedChannels;
        for (const QJsonValue& ch : record["failed_channels"].toArray())
            failedChannels << ch.toString();
        QCOMPARE(failedChannels, failed);
        // What the record calls the configuration after is what the module holds.
        QCOMPARE(record["after"].toObject()["station"].toInt(),
                 result == "PASS" || !failed.isEmpty() ? station : 11);
        // The first word of the line is the baud rate: "19200 8 N 1" gives "19200".
        const QString baud = line.section(' ', 0, 0);
        const Finished read = RunCtl({"save", "COM1", "-o", File("now.json"), "--baud", baud, "--address",
                                      QString::number(station)});
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        QJsonObject now = ReadJson(File("now.json"));
        QJsonObject after = record["after"].toObject();
        // The saved field differs between the two reads, so it is dropped from both before they
        // are compared.
        now.remove("saved");
        after.remove("saved");
        QCOMPARE(now, after);
        // Five samples a channel when the checks ran; none in the row whose module never came back
        // at its new settings.
        QCOMPARE(record["channels"].toArray()[0].toObject()["samples"].toArray().size(),
                 result == "PASS" || !failed.isEmpty() ? 5 : 0);

        QFile csv(QDir(dir).filePath("commissioning.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Rows are split on newlines with empty pieces skipped, so the file's last newline adds no
        // row.
        QStringList rows = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        // A module found on the bench has its station reserved first; one on a bus keeps its own.
        QCOMPARE(rows.size(), options.contains("--stations") ? 2 : 3);
        // With the reservation row dropped, only the header and this run's result row remain.
        rows.removeIf([](const QString& row) { return row.contains(",RESERVED,"); });
        QCOMPARE(rows.size(), 2);
        // The table names the station handed to the module, wherever it answers now.
        const int handed = record["after"].toObject()["station"].toInt();
        // Station, baud and result sit in adjacent columns, e.g. ",11,19200,PASS,".
        QVERIFY2(rows[1].contains(QStringLiteral(",%1,%2,%3,").arg(handed).arg(baud, result)), qPrintable(rows[1]));

        // Copied into the shared folder for the report test at the end.
        for (const QString& name : QDir(dir).entryList({"vk35-*.json"}, QDir::Files))
            QVERIFY(QFile::copy(QDir(dir).filePath(name), QDir(records).filePath(name)));
    }

    void anotherModuleAtTheDefaultsAfterTheRestartIsNotTakenForOurs()
    {
        // Each reply held back, so the cable is surely swapped while the first module is
        // being written to through the port already open to it.
        SimModule ours({"--latency", "200"});
        // COM2 reaches ours and COM3 the other directly, so each can be read on its own once the
        // run ends.
        SimModule other({});
        const QString cable = File("swapped-cable");
        QVERIFY(QFile::link(ours.Device(), cable));
        MapPort(1, cable);
        MapPort(2, ours.Device());
        MapPort(3, other.Device());
        // The other module's ID is read now, while it sits at its defaults, to be looked for in
        // the output.
        const QString otherId = QString::number(ReadId(3, 9600, 1));
        const QString dir = File("swapped");
        QProcess run;
        // Twice the held-back 200 ms hears ours on a busy machine, and keeps each silence of the
        // search after the swap short.
        run.start(QStringLiteral(VK35CTL_PATH), {"commission", "COM1", cabinet, "--records", dir, "--samples", "3",
                                                 "--timeout-margin", "400"});
        QVERIFY(run.waitForStarted(GenerousMs));
        QString err;
        // " start " on the error stream marks the point where the link is swapped; every open of
        // COM1 from then on reaches the other module.
        QVERIFY2(WaitForError(run, err, " start "), qPrintable(err));
        QVERIFY(QFile::remove(cable));
        QVERIFY(QFile::link(other.Device(), cable));
        const Finished done = Wait(run);
        err += done.err;
        // The run ends with status 3 because no module answered as ours after the restart.
        QVERIFY2(done.exitCode == 3, qPrintable(done.out + err));
        const QString said = QStringLiteral("another module answers at its old settings 9600 8 N 1, station 1 (ID %1)")
                                 .arg(otherId);
        QVERIFY2(done.out.contains("\n  recover: no answer from ID ") && done.out.contains(said),
                 qPrintable(done.out));

        const QList<QJsonObject> written = Records(dir);
        QCOMPARE(written.size(), 1);
        const QJsonObject record = written.front();
        QCOMPARE(record["result"].toString(), QStringLiteral("FAIL"));
        // The failing record is ours, not the module that answered in its place.
        QVERIFY(record["id"].toInt() != otherId.toInt());
        // The other module's settings are not this one's: the record keeps where it was sent.
        QCOMPARE(record["station"].toInt(), 11);
        QCOMPARE(record["line"].toString(), QStringLiteral("19200 8 N 1"));
        // No configuration after is recorded, since no answer came from ours after the restart.
        QVERIFY(record["after"].isNull());
        QVERIFY2(record["problems"].toArray().first().toString().contains(said), qPrintable(record["problems"].toArray().first().toString()));
        // Ours took its settings; the other is as it came.
        QCOMPARE(ReadId(2, 19200, 11), record["id"].toInt());
        QCOMPARE(ReadId(3, 9600, 1), otherId.toInt());
    }

    void noModuleSaysWhatWasTriedAndWhereToLook()
    {
        // Started with --boot 10000, the module gives no answer during this run, so every probe
        // goes unanswered.
        SimModule silent({"--boot", "10000"});
        MapPort(1, silent.Device());
        const Finished run = RunCtl({"commission", "COM1", cabinet, "--records", File("none")});
        QCOMPARE(run.exitCode, 3);
        // The message names the port with its device and lists the rates in the order tried; the
        // two checks split it, so the rates between 57600 and 300 are not fixed here.
        QVERIFY2(run.err.contains("no module answers on COM1 (" + silent.Device()
                                  + "): tried 9600, 19200, 115200, 57600")
                     && run.err.contains("300 baud, each at 8 N 1, asking station 0")
                     && run.err.contains("vk35ctl doctor COM1") && run.err.contains("--timeout-margin"),
                 qPrintable(run.err));
    }

    void aRefusedTemplateWritesNothing()
    {
        SimModule module({});
        MapPort(1, module.Device());
        // Index 3 is CH4 in the message below, so WithChannel counts channels from zero.
        WriteJson(File("refused.json"), WithChannel(ReadJson(cabinet), 3, "calibration_tenths", 200));
        const QString dir = File("refused-records");
        const Finished run = RunCtl({"commission", "COM1", File("refused.json"), "--records", dir});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("CH4 calibration_tenths: 200") && run.err.contains("nothing written"),
                 qPrintable(run.err));
        // A refused template stops the run before the records folder is even made.
        QVERIFY(!QDir(dir).exists());
        // A diff status of 0 shows the module still holds its factory configuration.
        QCOMPARE(RunCtl({"diff", File("factory.json"), "COM1"}).exitCode, 0);
    }

    void aBatchCountsTheStationUpForEachModuleConnectedAndEndsAtCtrlC()
    {
        // The first module starts at the defaults, the second at 115200 station 3, so the second
        // must be searched for.
        SimModule first({});
        SimModule second({"--baud", "115200", "--address", "3"});
        // One bench cable: the device behind COM1 is changed as a module is swapped.
        const QString cable = File("cable");
        // COM1 goes through the symlink, while COM2 and COM3 reach each module directly for the
        // reads at the end.
        QVERIFY(QFile::link(first.Device(), cable));
        MapPort(1, cable);
        MapPort(2, first.Device());
        MapPort(3, second.Device());
        const QString dir = File("batch");
        QProcess run;
        run.start(QStringLiteral(VK35CTL_PATH),
                  {"commission", "COM1", cabinet, "--records", dir, "--batch", "--json", "--samples", "3"});
        QVERIFY(run.waitForStarted(GenerousMs));
        QString err;
        // The prompt shows the first module is done and the run waits for Enter.
        QVERIFY2(WaitForError(run, err, "connect the next module"), qPrintable(err));
        // Enter with the same module still on the cable: it is not done twice.
        run.write("\n");
        err.clear();
        QVERIFY2(WaitForError(run, err, "connect the next module"), qPrintable(err));
        // The module already on the cable is recognised as the one just given station 11, so the
        // count does not move on.
        QVERIFY2(err.contains("done a moment ago as station 11"), qPrintable(err));
        QVERIFY(QFile::remove(cable));
        // The link now leads to the second module, so the next Enter finds it.
        QVERIFY(QFile::link(second.Device(), cable));
        run.write("\n");
        err.clear();
        QVERIFY2(WaitForError(run, err, "connect the next module"), qPrintable(err));
        // Ctrl-C at the prompt ends the run cleanly, with what was done.
        ::kill(static_cast<pid_t>(run.processId()), SIGINT);
        QVERIFY(run.waitForFinished(GenerousMs));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        // SIGINT at the prompt ends the batch with status 0, since both modules passed.
        QCOMPARE(run.exitCode(), 0);

        err += QString::fromUtf8(run.readAllStandardError());
        const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // With --json each module done prints one line, so two lines mean the repeated Enter did
        // not commission the first module twice.
        QCOMPARE(lines.size(), 2);
        QStringList handedOut;
        for (int i = 0; i < 2; ++i) {
            const QJsonObject result = QJsonDocument::fromJson(lines[i].toUtf8()).object();
            QCOMPARE(result["result"].toString(), QStringLiteral("PASS"));
            // The station counts up from the template's 11: 11 then 12.
            QCOMPARE(result["station"].toInt(), 11 + i);
            QVERIFY(QFile::exists(result["record"].toString()));
            handedOut << QStringLiteral("%1 (ID %2)").arg(11 + i).arg(result["id"].toInt());
            // Each module is read at 19200 and its new station through its own port.
            const Finished read = RunCtl({"read", "COM" + QString::number(2 + i), "config", "--baud", "19200",
                                          "--address", QString::number(11 + i)});
            QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        }
        // The summary lists each station with the ID that got it, in the order handed out.
        QVERIFY2(err.contains("summary: 2 modules, 2 passed, 0 failed\nstations handed out: " + handedOut.join(", ")
                              + "\n"),
                 qPrintable(err));
        for (const QString& name : QDir(dir).entryList({"vk35-*.json"}, QDir::Files))
            QVERIFY(QFile::copy(QDir(dir).filePath(name), QDir(records).filePath(name)));
    }

    void aStopSignalDuringTheWritesFinishesTheRegisterAndRecordsNoPass()
    {
        // Sixteen limits, an upper and a lower for each of eight channels, on top of the
        // template's baud and station give the 18 registers the counts below are taken from.
        QJsonObject many = ReadJson(cabinet);
        for (int ch = 0; ch < 8; ++ch) {
            many = WithChannel(many, ch, "upper_limit_tenths", 2000 + ch);
            many = WithChannel(many, ch, "lower_limit_tenths", -100 - ch);
        }
        WriteJson(File("many.json"), many);
        // Ctrl-C, and the hang-up of a closed SSH connection.
        const struct {
            int signal;
            int status;
        } stops[] = {{SIGINT, 130}, {SIGHUP, 129}};
        for (const auto& stop : stops) {
            // At 2400 baud the writes take seconds, so the signal surely comes in their midst.
            SimModule module({"--baud", "2400"});
            MapPort(1, module.Device());
            const QString dir = File(QStringLiteral("stopped-%1").arg(stop.signal));
            QProcess run;
            run.start(QStringLiteral(VK35CTL_PATH), {"commission", "COM1", File("many.json"), "--records", dir});
            QVERIFY(run.waitForStarted(GenerousMs));
            QString err;
            // Waiting for the first change means at least one register is written before the
            // signal arrives.
            QVERIFY2(WaitForError(run, err, "changed CH1"), qPrintable(err));
            ::kill(static_cast<pid_t>(run.processId()), stop.signal);
            QVERIFY(run.waitForFinished(GenerousMs));
            err += QString::fromUtf8(run.readAllStandardError());
            QCOMPARE(run.exitStatus(), QProcess::NormalExit);
            QCOMPARE(run.exitCode(), stop.status);

            // Each register written and read back is reported once with " changed ".
            const int changed = static_cast<int>(err.count(" changed "));
            // At least one write was seen before the signal, and not all 18 finished.
            QVERIFY2(changed >= 1 && changed < 18, qPrintable(err));
            QVERIFY2(err.contains(QStringLiteral("written and read back before the stop: %1").arg(changed)),
                     qPrintable(err));
            const QList<QJsonObject> written = Records(dir);
            QCOMPARE(written.size(), 1);
            QCOMPARE(written.front()["result"].toString(), QStringLiteral("STOPPED"));
            // The record lists as many writes as the run reported, so a stopped record can be
            // trusted to say what changed.
            QCOMPARE(written.front()["written"].toArray().size(), changed);
            // Only what was reported written was written: the rest still differs.
            const Finished diff = RunCtl({"diff", File("many.json"), "COM1", "--baud", "2400"});
            // The registers still differing are exactly those not reported written: 18 minus the
            // count.
            QVERIFY2(diff.out.contains(QStringLiteral("%1 registers differ").arg(18 - changed)), qPrintable(diff.out));
        }
    }

    void aRecordsFolderThatCannotKeepTheResultLeavesTheModuleUntouched()
    {
        SimModule module({});
        MapPort(1, module.Device());
        const QString blocked = File("blocked");
        // A real folder whose table is replaced in the later cases.
        QVERIFY(QDir().mkpath(blocked));
        // An empty regular file named as the records folder.
        QFile file(File("a-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const struct {
            const char* name;
            QString records;
            std::function<void()> make;
            QString said;
        } cases[] = {
            {"the folder a file", file.fileName(), [] {}, file.fileName() + " is not a folder"},
            {"its table a FIFO", blocked,
             [&] { QCOMPARE(::mkfifo(QFile::encodeName(blocked + "/commissioning.csv").constData(), 0666), 0); },
             blocked + "/commissioning.csv is not a regular file"},
            {"its table /dev/null", blocked,
             [&] {
                 // The FIFO made by the case before is removed first, because QFile::link does not
                 // replace an existing file.
                 QFile::remove(blocked + "/commissioning.csv");
                 QVERIFY(QFile::link("/dev/null", blocked + "/commissioning.csv"));
             },
             blocked + "/commissioning.csv is not a regular file"},
        };
        for (const auto& c : cases) {
            // Cases run in order, and the third depends on the second having left its FIFO in
            // blocked.
            c.make();
            const Finished run = RunCtl({"commission", "COM1", cabinet, "--records", c.records});
            // Each refusal ends with status 2 before anything is sent to the module.
            QVERIFY2(run.exitCode == 2, qPrintable(QString(c.name) + ": " + run.err));
            QVERIFY2(run.err.contains(c.said) && run.err.contains("nothing is done to the module"),
                     qPrintable(QString(c.name) + ": " + run.err));
        }
        // After all three refusals the module still matches its factory configuration.
        QCOMPARE(RunCtl({"diff", File("factory.json"), "COM1"}).exitCode, 0);
    }

    void aRowThatCannotBeAppendedIsAnErrorNamingTheTable()
    {
        SimModule module({});
        MapPort(1, module.Device());
        const QString dir = File("capped");
        QVERIFY(QDir().mkpath(dir));
        // Files of this run may grow to 1 MiB, and the table is that already.
        constexpr int Cap = 1024 * 1024;
        QFile table(dir + "/commissioning.csv");
        QVERIFY(table.open(QIODevice::WriteOnly));
        const QByteArray header = "time,id,station,baud,result,failed_channels,record\n";
        table.write(header + QByteArray(Cap - header.size() - 1, 'x') + "\n");
        table.close();
        QProcess run;
        // Ignoring SIGXFSZ makes a write past the limit fail with "File too large" instead of
        // killing the process. ulimit -f counts 1024-byte blocks, so 1024 is 1 MiB. exec runs
        // vk35ctl in bash's place, with $0 the program path and $@ its arguments; --stations 1
        // makes it a bus run, so no reservation row is appended before the result row.
        run.start("bash", {"-c", QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(Cap / 1024),
                           VK35CTL_PATH, "commission", "COM1", cabinet, "--records", dir, "--stations", "1",
                           "--samples", "3"});
        const Finished capped = Wait(run);
        QVERIFY2(capped.exitCode == 2, qPrintable(capped.out + capped.err));
        QVERIFY2(capped.err.contains("cannot append to " + dir + "/commissioning.csv: File too large"),
                 qPrintable(capped.err));
        // The record is there, its row is not: the module is not shown as passed.
        QVERIFY2(capped.out.startsWith("NOT RECORDED ID ") && capped.out.contains(", record " + dir + "/vk35-")
                     && capped.out.contains("\n  not recorded: cannot append to " + dir + "/commissioning.csv"),
                 qPrintable(capped.out));
        // A run whose row cannot be appended must never print PASS, even though its record file
        // was written.
        QVERIFY2(!capped.out.contains("PASS"), qPrintable(capped.out));
        QCOMPARE(Records(dir).size(), 1);
        // The table is still exactly Cap bytes: no part of a row was appended.
        QCOMPARE(QFileInfo(table.fileName()).size(), Cap);
    }

    void aDiskThatFillsBeforeTheRecordLeavesTheModuleNotRecorded()
    {
        QTemporaryDir small;
        const QByteArray where = small.path().toLocal8Bit();
        // Mounting needs the privilege to mount, and the test is skipped without it; 256 KiB fills
        // quickly.
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("a small tmpfs cannot be mounted here (this needs root in a namespace that allows mounting)");
        // The guard unmounts on every exit, including a failed check returning early.
        const auto unmount = qScopeGuard([&] { ::umount(where.constData()); });
        // Each reply held back, so the disk surely fills while the module is being commissioned.
        SimModule module({"--latency", "100"});
        MapPort(1, module.Device());
        const QString dir = small.filePath("records");
        // The first pass checks the text output, the second the JSON output.
        for (const bool json : {false, true}) {
            // The previous pass's filler is removed so the second run has room to start again.
            QFile::remove(small.filePath("filler"));
            QStringList arguments{"commission", "COM1", cabinet, "--records", dir, "--samples", "3", "--timeout-margin",
                                  "400"};
            // The second time the module holds the template already: nothing is written.
            if (json)
                arguments << "--json";
            QProcess run;
            run.start(QStringLiteral(VK35CTL_PATH), arguments);
            QVERIFY(run.waitForStarted(GenerousMs));
            QString err;
            QVERIFY2(WaitForError(run, err, " start "), qPrintable(err));
            QFile filler(small.filePath("filler"));
            // Unbuffered, so each 512-byte write reaches the filesystem and the loop stops at the
            // first short write.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(512, 'x');
            while (filler.write(block) == block.size()) {
            }
            filler.close();
            const Finished done = Wait(run);
            err += done.err;
            // Status 2 both times, and never a PASS, though the checks passed.
            QVERIFY2(done.exitCode == 2, qPrintable(done.out + err));
            QVERIFY2(!done.out.contains("PASS"), qPrintable(done.out));
            const QString failed = "cannot write " + dir + "/vk35-";
            if (json) {
                const QJsonObject result = QJsonDocument::fromJson(done.out.toUtf8()).object();
                QCOMPARE(result["result"].toString(), QStringLiteral("NOT RECORDED"));
                QVERIFY(result["checks_passed"].toBool());
                // In the JSON pass the module already holds the template from the first pass, so
                // nothing was written.
                QCOMPARE(result["written"].toArray(), QJsonArray{});
                QVERIFY2(result["not_recorded"].toString().startsWith(failed), qPrintable(done.out));
            } else {
                // In the text pass the module was moved from station 1 to 11 before the record
                // could be kept, and the output says so next to the error.
                QVERIFY2(done.out.startsWith("NOT RECORDED ID ") && done.out.contains(" (the checks passed)\n")
                             && done.out.contains("\n  written to the module: ")
                             && done.out.contains("station: 1 -> 11")
                             && done.out.contains("\n  not recorded: " + failed)
                             && done.out.contains(": No space left on device\n"),
                         qPrintable(done.out));
            }
            // Neither a record nor a piece of one is left; the module holds what was said written.
            QCOMPARE(QDir(dir).entryList({"vk35-*"}, QDir::Files | QDir::Hidden).size(), 0);
            // The module answers at the template's settings after either pass.
            QVERIFY(ReadId(1, 19200, 11) != 0);
        }
    }

    void aBusSummaryCountsStationsWithoutAModuleApartFromFailures()
    {
        SimModule module({"--baud", "19200", "--address", "4"});
        MapPort(1, module.Device());
        const QString dir = File("bus-gaps");
        // Stations 3 to 5 are asked on one bus; only station 4 has a module.
        const Finished run = RunCtl({"commission", "COM1", cabinet, "--records", dir, "--stations", "3-5", "--baud",
                                     "19200", "--samples", "3"});
        // Status 3 although the one module passed, because two stations gave no answer.
        QVERIFY2(run.exitCode == 3, qPrintable(run.out + run.err));
        QVERIFY2(run.out.startsWith("PASS ID ") && run.out.contains(" station 4 at 19200 8 N 1"), qPrintable(run.out));
        // The silent stations are counted apart from the modules, as "no module answered at" with
        // their numbers.
        QVERIFY2(run.err.contains("summary: 1 module, 1 passed, 0 failed; no module answered at 2 stations: 3, 5\n"),
                 qPrintable(run.err));
        QCOMPARE(Records(dir).size(), 1);
    }

    // Another bench handed the module's ID a station; then another module with that ID comes.
    void anIdKnownFromAnotherBenchIsSaidAndANewModuleGetsAStationOfItsOwn()
    {
        SimModule module({});
        MapPort(1, module.Device());
        // The module's ID is read at its defaults, to plant it in the table as if another bench
        // had handed it a station.
        const int id = ReadId(1, 9600, 1);
        QVERIFY(id != 0);
        const QString dir = File("shared-id");
        QVERIFY(QDir().mkpath(dir));
        QFile table(dir + "/commissioning.csv");
        QVERIFY(table.open(QIODevice::WriteOnly));
        // The planted row has the full header of eleven columns and gives this ID station 11 from
        // a host named bench-2.
        table.write(QStringLiteral("time,id,station,baud,result,failed_channels,record,operator,port,reason,host\n"
                                   "2026-12-01T08:00:00.000Z,%1,11,19200,PASS,,vk35-%1-x.json,张工,COM2,,bench-2\n")
                        .arg(id)
                        .toUtf8());
        table.close();
        const auto commission = [&](const QStringList& options) {
            return RunCtl(QStringList{"commission", "COM1", cabinet, "--records", dir, "--samples", "3", "--json"}
                          + options);
        };
        const auto recordOf = [](const Finished& run) {
            return ReadJson(QJsonDocument::fromJson(run.out.toUtf8()).object()["record"].toString());
        };

        // Without --new-module the answering module is taken as the one the table already knows,
        // and keeps station 11.
        const Finished same = commission({});
        QVERIFY2(same.exitCode == 0, qPrintable(same.out + same.err));
        QVERIFY2(same.err.contains(QStringLiteral("ID %1 already holds station 11, handed out on bench-2 at "
                                                  "2026-12-01T08:00:00.000Z: taken as the same module")
                                       .arg(id)),
                 qPrintable(same.err));
        const QJsonObject first = recordOf(same);
        QCOMPARE(first["station"].toInt(), 11);
        // The record names the host this run was on, apart from the host that handed out the
        // station.
        QCOMPARE(first["host"].toString(), QSysInfo::machineHostName());
        const QJsonObject shared = first["shared_id"].toObject();
        QCOMPARE(shared["held"].toArray().first().toObject()["host"].toString(), QStringLiteral("bench-2"));
        QCOMPARE(shared["new_module"].toBool(), false);

        // With --new-module the same ID gets the next free station, 12.
        const Finished other = commission({"--new-module"});
        QVERIFY2(other.exitCode == 0, qPrintable(other.out + other.err));
        QVERIFY2(other.err.contains(QStringLiteral("ID %1 holds station 11 (handed out here) already: this is another "
                                                   "module with the same ID (--new-module), given station 12 of its own")
                                        .arg(id)),
                 qPrintable(other.err));
        const QJsonObject second = recordOf(other);
        QCOMPARE(second["station"].toInt(), 12);
        QCOMPARE(second["shared_id"].toObject()["new_module"].toBool(), true);

        // The module that answers at 12 is the one that holds it, with nothing to say.
        const Finished again = commission({});
        QVERIFY2(again.exitCode == 0, qPrintable(again.out + again.err));
        QCOMPARE(recordOf(again)["station"].toInt(), 12);
        QVERIFY(!recordOf(again).contains("shared_id"));
        QVERIFY2(!again.err.contains("already"), qPrintable(again.err));
        QFile rows(table.fileName());
        QVERIFY(rows.open(QIODevice::ReadOnly));
        // The row ends with id, station 12, baud, PASS, empty failed channels, the record's file
        // name, an empty operator, port COM1, an empty reason and this host.
        QVERIFY(rows.readAll().endsWith(QStringLiteral(",%1,12,19200,PASS,,%2,,COM1,,%3\n")
                                            .arg(id)
                                            .arg(QFileInfo(QJsonDocument::fromJson(again.out.toUtf8())
                                                               .object()["record"]
                                                               .toString())
                                                     .fileName())
                                            .arg(QSysInfo::machineHostName())
                                            .toUtf8()));
    }

    // Two benches on one folder, a module that fails, a third module, and the failed one again.
    void aStationStaysWithItsModuleAcrossBenchesWhateverItsVerdict()
    {
        SimModule failing({"--input", "CH3=open"});
        SimModule passing({});
        SimModule third({});
        MapPort(1, failing.Device());
        MapPort(2, passing.Device());
        MapPort(3, third.Device());
        const QString dir = File("shared");
        // Closing standard input gives each run end of input, so nothing waits on a prompt.
        const auto start = [&](QProcess& process, const QString& port) {
            process.start(QStringLiteral(VK35CTL_PATH), {"commission", port, cabinet, "--records", dir, "--json",
                                                         "--samples", "3", "--operator", "王工"});
            process.closeWriteChannel();
        };
        const auto result = [](const Finished& run) { return QJsonDocument::fromJson(run.out.toUtf8()).object(); };

        QProcess first;
        QProcess second;
        // The first two runs go at once on one folder, so they compete for stations.
        start(first, "COM1");
        start(second, "COM2");
        const QJsonObject failed = result(Wait(first));
        const QJsonObject passed = result(Wait(second));
        QCOMPARE(failed["result"].toString(), QStringLiteral("FAIL"));
        QCOMPARE(passed["result"].toString(), QStringLiteral("PASS"));
        // The two concurrent runs get 11 and 12 in either order, never the same one.
        QCOMPARE((std::set<int>{failed["station"].toInt(), passed["station"].toInt()}), (std::set<int>{11, 12}));

        QProcess next;
        start(next, "COM3");
        // The third module gets the next station, 13.
        QCOMPARE(result(Wait(next))["station"].toInt(), 13);
        QProcess again;
        start(again, "COM1");
        const QJsonObject retried = result(Wait(again));
        QCOMPARE(retried["id"].toInt(), failed["id"].toInt());
        // The failed module run again gets back the station it had, not a new one.
        QCOMPARE(retried["station"].toInt(), failed["station"].toInt());

        QFile csv(dir + "/commissioning.csv");
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The table starts with the UTF-8 byte order mark, then the header.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFtime,id,station,baud,result,failed_channels,record,operator,port,reason,host\n"));
        // mid(3) skips the three bytes of the mark before splitting into rows.
        const QStringList rows = QString::fromUtf8(bytes.mid(3)).split('\n', Qt::SkipEmptyParts);
        // The header plus two rows per run: a reservation and a result for each of the four runs.
        QCOMPARE(rows.size(), 1 + 4 * 2);
        QCOMPARE(rows.filter(",RESERVED,").size(), 4);
        const QStringList failedRows = rows.filter(QStringLiteral(",%1,%2,19200,FAIL,CH3,")
                                                       .arg(failed["id"].toInt())
                                                       .arg(failed["station"].toInt()));
        // Both runs of the failing module left a FAIL row with its ID and station.
        QCOMPARE(failedRows.size(), 2);
        // The operator, port and a reason beginning with CH3 follow in that row.
        QVERIFY2(failedRows[0].contains(QStringLiteral(",王工,COM1,CH3 ")), qPrintable(failedRows[0]));
    }

    void theReportHoldsEveryModuleAndVerdict()
    {
        const QList<QJsonObject> all = Records(records);
        // Eight whole-run rows and the two batch modules leave at least eight records in the
        // shared folder.
        QVERIFY2(all.size() >= 8, "the whole runs before this one leave their records");
        const Finished report = RunCtl({"report", records, "-o", File("report.html"), "--json"});
        QVERIFY2(report.exitCode == 0, qPrintable(report.err));
        const QJsonObject summary = QJsonDocument::fromJson(report.out.toUtf8()).object();
        QCOMPARE(summary["modules"].toInt(), all.size());
        int passed = 0;
        for (const QJsonObject& record : all)
            passed += record["result"].toString() == "PASS";
        QCOMPARE(summary["passed"].toInt(), passed);

        QFile file(File("report.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        QVERIFY(!html.contains("http://") || html.count("http://") == html.count("xmlns=\"http://"));
        // Parsing it as XML requires the report to be well-formed.
        QXmlStreamReader xml(html);
        QStringList headings;
        QString text;
        int svgs = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QStringLiteral("svg"))
                ++svgs;
            if (xml.isStartElement() && xml.name() == QStringLiteral("h2"))
                headings << xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (xml.isCharacters())
                text += xml.text();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString() + QStringLiteral(" at line %1").arg(xml.lineNumber())));
        // A section a module, from its latest record.
        QMap<int, QJsonObject> latest;
        // A default QMap entry has an empty time, which sorts before any record's time, so the
        // first record of each ID is always taken and a later one replaces it.
        for (const QJsonObject& record : all)
            if (const int id = record["id"].toInt(); latest[id]["time"].toString() < record["time"].toString())
                latest[id] = record;
        // Only headings starting "ID " are module sections; the other headings are dropped.
        headings = headings.filter(QRegularExpression(QStringLiteral("^ID ")));
        QCOMPARE(headings.size(), latest.size());
        for (const QJsonObject& record : latest) {
            const QString heading = QStringLiteral("ID %1 · station %2 · %3")
                                        .arg(record["id"].toInt())
                                        .arg(record["station"].toInt())
                                        .arg(record["result"].toString());
            QVERIFY2(headings.contains(heading), qPrintable(heading + " in " + headings.join(" | ")));
        }
        // The operator name with its angle brackets comes back as text, so it was escaped in the
        // HTML.
        QVERIFY(text.contains(QStringLiteral("测试 <bench>")));
        QVERIFY(svgs > 0);
    }
};

// Runs the test object with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(CommissionSimTest)
#include "CommissionSimTest.moc"
