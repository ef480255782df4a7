/*
 * Runs vk35ctl against a simulated module reached two ways: COM1 goes through a LineRelay that
 * applies a list of ReplyFault entries to the traffic, and COM2 goes straight to the simulator. A
 * command's result on COM1 is then checked against a fresh read over COM2. initTestCase saves the
 * simulator's starting configuration into `factory`, which the data functions and tests build
 * their wanted files from, so it must run first. init clears the stored vk35tool settings before
 * every row. The fault tests also check that the relay carried out every fault it was given, so a
 * row cannot pass without its fault happening.
 */
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/LineRelay.h"
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <signal.h>

using Faults = std::vector<ReplyFault>;
// Registers the vector alias with Qt's meta-type system, so QTest::addColumn<Faults> and QFETCH
// can carry a whole fault list as one data column.
Q_DECLARE_METATYPE(Faults)

namespace {

using namespace CtlProcess;
using Kind = ReplyFault::Kind;

// Modbus function codes a fault matches on: read holding registers and write single register. The
// register numbers below pick which request's reply is struck, and 0x1F shows up in the expected
// output as "register 0x001F".
constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint8_t WriteSingle = 0x06;
constexpr int StationRegister = 0x1E;
constexpr int BaudRegister = 0x1F;
constexpr int IdRegister = 0x21;
constexpr int ParityRegister = 0x23;

// The "saved" key holds a time that differs between any two saves, so removing it lets two
// configurations compare by content. The parameter is taken by value, so the caller's object keeps
// the key.
QJsonObject WithoutTime(QJsonObject config)
{
    config.remove("saved");
    return config;
}

// Each simulator starts with an ID of its own.
QJsonObject WithoutId(QJsonObject config)
{
    // Needed wherever a file built from `factory`, which carries the first simulator's ID, is
    // compared with a module started later.
    config.remove("id");
    return config;
}

}  // namespace

// vk35ctl against the simulator through a relay that repeats, loses or garbles one reply:
// whatever the line does, nothing ends in exit 0 with data that differs from the module.
class HostileLineTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    // Holds factory.json, saved.json, wanted.json, clean.json and the records folders for the
    // whole test object. Files stay between tests, and each test that uses wanted.json writes it
    // again first.
    QTemporaryDir files;
    // Set once in initTestCase with "saved" removed. The _data functions copy it into their rows,
    // which works because initTestCase runs before them.
    QJsonObject factory;  // the simulator's configuration as it starts

    QString File(const QString& name) const { return files.filePath(name); }

    // COM1 reaches the module through `relay`, COM2 straight.
    static void MapPorts(const LineRelay& relay, const SimModule& module)
    {
        // The relay has a device path of its own, which COM1 names, while COM2 names the
        // simulator's device. Checks made after a faulty run can then read the same module with no
        // relay in between.
        MapPort(1, QString::fromStdString(relay.Device()));
        MapPort(2, module.Device());
    }

private slots:
    // Saves a fresh simulator over COM2 with default line options and no relay. The module is gone
    // when this function returns, and each test starts its own from the same configuration, apart
    // from the ID.
    void initTestCase()
    {
        SimModule module({});
        MapPort(2, module.Device());
        const Finished saved = RunCtl({"save", "COM2", "-o", File("factory.json")});
        QVERIFY2(saved.exitCode == 0, qPrintable(saved.err));
        factory = WithoutTime(ReadJson(File("factory.json")));
    }

    // Runs before every test function and every data row, so nothing an earlier row left in the
    // vk35tool settings reaches the next one.
    void init() { QSettings(QStringLiteral("vk35tool"), QStringLiteral("vk35tool")).clear(); }

    void configurationThroughAHostileLine_data()
    {
        // Extra options for the simulator's command line; empty starts it as initTestCase did.
        QTest::addColumn<QStringList>("sim");
        QTest::addColumn<QString>("command");  // read, save or apply
        QTest::addColumn<QJsonObject>("file");  // what apply writes
        QTest::addColumn<QStringList>("line");  // the line options the module is reached with
        QTest::addColumn<Faults>("faults");
        // Text that the run's combined output must contain, which shows the fault was noticed
        // rather than slipped past unseen.
        QTest::addColumn<QString>("said");

        // One register a request: an earlier reply has the length of the one it stands before.
        const QStringList single{"--no-blocks", "02"};
        // The `file` value for rows that write no file.
        const QJsonObject none;
        // A fault reads as its kind, which matching reply it strikes (1 is the first), the
        // function code and the register.
        QTest::newRow("read config: an earlier reply just ahead of the baud rate's")
            << single << "read" << none << QStringList{"-v"} << Faults{{Kind::StaleBefore, 1, ReadHolding, BaudRegister}}
            << "retry 1 of 2";
        QTest::newRow("save: an earlier reply just ahead of the ID's")
            << single << "save" << none << QStringList{"-v"} << Faults{{Kind::StaleBefore, 1, ReadHolding, IdRegister}}
            << "retry 1 of 2";
        // The simulator starts at even parity and is reached that way, while `factory` holds the
        // parity from initTestCase's default-option save. Apply must therefore change the parity,
        // and the stale reply sits ahead of the parity register's read.
        QTest::newRow("apply: an earlier reply just ahead of the parity's, the file's value")
            << single + QStringList{"--parity", "even"} << "apply" << factory << QStringList{"--parity", "even"}
            << Faults{{Kind::StaleBefore, 1, ReadHolding, ParityRegister}} << "changed parity";
        QTest::newRow("read config: a reply sent twice")
            << single << "read" << none << QStringList{"-v"} << Faults{{Kind::Duplicate, 1, ReadHolding, StationRegister}}
            << "another frame came right after the reply";
        // Every other reply repeated: the copy comes amid the quiet after its own reply, or
        // lands in the next request's exchange, before, amid or after that request's reply.
        for (const int ms : {3, 12, 25, 40}) {
            Faults repeated;
            // nth takes 1, 3, 5 … 15, giving eight faults on function 03, each delayed by `ms`,
            // with -1 in the register place. The FaultsDone check later needs all eight to have
            // been carried out.
            for (int nth = 1; nth <= 15; nth += 2)
                repeated.push_back({Kind::Duplicate, nth, ReadHolding, -1, std::chrono::milliseconds(ms)});
            // %d puts the delay in the row's name, giving for example "every other reply repeated
            // 12 ms later".
            QTest::addRow("read config: every other reply repeated %d ms later", ms)
                << single << "read" << none << QStringList{"-v"} << repeated << "";
        }
        QTest::newRow("read config: a reply lost")
            << single << "read" << none << QStringList{"-v"} << Faults{{Kind::Drop, 1, ReadHolding, IdRegister}}
            << "retry 1 of 2 after no reply";
        // Channel indexes are zero-based, so index 1 is reported as CH2 and index 2 as CH3. The
        // first write echo is dropped here and the second is garbled below, and each row expects
        // the change it affects to be reported.
        QTest::newRow("apply: a write's echo lost, the register read back")
            << QStringList{} << "apply" << WithChannel(WithChannel(factory, 1, "upper_limit_tenths", 1500), 2,
                                                       "lower_limit_tenths", -50)
            << QStringList{} << Faults{{Kind::Drop, 1, WriteSingle}} << "changed CH2 upper_limit_tenths";
        QTest::newRow("apply: a write's echo garbled, the register read back")
            << QStringList{} << "apply" << WithChannel(WithChannel(factory, 1, "upper_limit_tenths", 1500), 2,
                                                       "lower_limit_tenths", -50)
            << QStringList{} << Faults{{Kind::Corrupt, 2, WriteSingle}} << "changed CH3 lower_limit_tenths";
    }

    void configurationThroughAHostileLine()
    {
        QFETCH(QStringList, sim);
        QFETCH(QString, command);
        QFETCH(QJsonObject, file);
        QFETCH(QStringList, line);
        QFETCH(Faults, faults);
        QFETCH(QString, said);

        // The module outlives the inner block. The relay ends with that block, so the checks after
        // it reach the module only over COM2.
        SimModule module(sim);
        Finished run;
        {
            LineRelay relay(module.Device().toStdString(), faults);
            // An empty device path means the relay has no port to offer, and the rest would test
            // nothing.
            QVERIFY(!relay.Device().empty());
            MapPorts(relay, module);
            if (command == "read")
                run = RunCtl(QStringList{"read", "COM1", "config", "--json"} + line);
            else if (command == "save")
                run = RunCtl(QStringList{"save", "COM1", "-o", File("saved.json")} + line);
            else {
                WriteJson(File("wanted.json"), file);
                run = RunCtl(QStringList{"apply", "COM1", File("wanted.json")} + line);
            }
            // Checked while the relay still exists: every listed fault must have happened, or the
            // row proves nothing about handling it.
            QCOMPARE(relay.FaultsDone(), static_cast<int>(faults.size()));
        }
        const QString all = run.out + run.err;
        // Exit 0 after a fault is only half the rule. The checks below make sure that exit 0 was
        // not reached with data that differs from the module.
        QVERIFY2(run.exitCode == 0, qPrintable(all));

        // What it said is what the module holds, read on a clean line.
        if (command == "read") {
            // The same line options are passed, because in the parity row the module answers only
            // at the parity it was started with.
            const Finished clean = RunCtl(QStringList{"read", "COM2", "config", "--json"} + line);
            QVERIFY2(clean.exitCode == 0, qPrintable(clean.err));
            QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()), QJsonDocument::fromJson(clean.out.toUtf8()));
        } else if (command == "save") {
            QVERIFY(RunCtl(QStringList{"save", "COM2", "-o", File("clean.json")} + line).exitCode == 0);
            // Both files drop "saved", since the two saves happen at different times.
            QCOMPARE(WithoutTime(ReadJson(File("saved.json"))), WithoutTime(ReadJson(File("clean.json"))));
        } else {
            // No line options are passed, so vk35ctl's defaults apply. After apply, those are the
            // settings `factory` was saved at, even in the parity row. An exit of 0 from diff is
            // taken to mean the module matches wanted.json.
            const Finished diff = RunCtl({"diff", File("wanted.json"), "COM2"});
            QVERIFY2(diff.exitCode == 0, qPrintable(diff.out + diff.err));
        }
        // Checked last, so a row first fails on wrong data rather than on wording.
        QVERIFY2(all.contains(said), qPrintable(all));
    }

    void aSignalBeforeTheFirstWriteWritesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("apply") << "apply";
        QTest::newRow("commission") << "commission";
    }

    void aSignalBeforeTheFirstWriteWritesNothing()
    {
        QFETCH(QString, command);
        // Two changes from `factory`, one channel limit and the station, so a write that slipped
        // through would show in the diff at the end.
        QJsonObject wanted = WithChannel(factory, 0, "upper_limit_tenths", 1500);
        wanted["station"] = 12;
        WriteJson(File("wanted.json"), wanted);

        SimModule module({});
        Finished stopped;
        {
            // A relay with no faults, used only to see when the first request goes out.
            LineRelay relay(module.Device().toStdString(), {});
            QVERIFY(!relay.Device().empty());
            MapPorts(relay, module);
            // A long margin keeps the first exchange, and so every write, seconds away.
            QStringList args{command, "COM1", File("wanted.json"), "--timeout-margin", "3000"};
            if (command == "commission")
                args << "--records" << File("signalled");
            QProcess run;
            run.start(QStringLiteral(VK35CTL_PATH), args);
            QVERIFY(run.waitForStarted(GenerousMs));
            // The signal is sent only after the relay has seen a request, so it lands after the
            // command has started talking to the module.
            QVERIFY(QTest::qWaitFor([&] { return relay.RequestsSeen() > 0; }, GenerousMs));
            ::kill(static_cast<pid_t>(run.processId()), SIGINT);
            stopped = Wait(run);
        }
        // 130 is 128 plus SIGINT's number 2, the usual exit status for a process stopped by that
        // signal.
        QVERIFY2(stopped.exitCode == 130, qPrintable(stopped.out + stopped.err));
        QVERIFY2(stopped.err.contains("stopped by a signal: nothing written"), qPrintable(stopped.err));
        // Comparing against factory.json over COM2 at default settings shows that the module still
        // holds its starting configuration, station included.
        const Finished diff = RunCtl({"diff", File("factory.json"), "COM2"});
        QVERIFY2(diff.exitCode == 0, qPrintable(diff.out + diff.err));
    }

    void stationsAtTheTopOfTheRange_data()
    {
        QTest::addColumn<QStringList>("sim");
        // When this is 0, no file is written at all; the zero is still stored in `wanted` but
        // never used.
        QTest::addColumn<int>("fileStation");  // the station in the file apply writes; 0 for none
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("station");  // where the module answers afterwards

        QTest::newRow("read at station 248") << QStringList{"--address", "248"} << 0
                                             << QStringList{"read", "COM1", "config", "--address", "248"} << 248;
        QTest::newRow("save at station 255") << QStringList{"--address", "255"} << 0
                                             << QStringList{"save", "COM1", "-o", "saved.json", "--address", "255"}
                                             << 255;
        // The simulator starts at the default station, and applying the file moves it to 250; the
        // save that follows then asks at 250.
        QTest::newRow("apply a file with station 250") << QStringList{} << 250
                                                       << QStringList{"apply", "COM1", "wanted.json"} << 250;
        QTest::newRow("apply at station 250 a file that keeps it")
            << QStringList{"--address", "250"} << 250 << QStringList{"apply", "COM1", "wanted.json", "--address", "250"}
            << 250;
    }

    void stationsAtTheTopOfTheRange()
    {
        QFETCH(QStringList, sim);
        QFETCH(int, fileStation);
        QFETCH(QStringList, command);
        QFETCH(int, station);

        SimModule module(sim);
        MapPort(1, module.Device());
        // The rows name saved.json and wanted.json without a folder, so the working directory is
        // set to `files` for them to resolve there.
        QDir::setCurrent(files.path());
        QJsonObject wanted = WithChannel(factory, 0, "upper_limit_tenths", 1200);
        wanted["station"] = fileStation;
        if (fileStation)
            WriteJson(File("wanted.json"), wanted);

        const Finished run = RunCtl(command);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // Saves at the station where the row says the module now answers. This save fails if the
        // module is anywhere else.
        const Finished clean =
            RunCtl({"save", "COM1", "-o", File("clean.json"), "--address", QString::number(station)});
        QVERIFY2(clean.exitCode == 0, qPrintable(clean.err));
        const QJsonObject now = WithoutTime(ReadJson(File("clean.json")));
        QCOMPARE(now["station"].toInt(), station);
        if (fileStation) {
            // IDs are left out because `wanted` carries the first simulator's ID, not this
            // module's.
            QCOMPARE(WithoutId(now), WithoutId(WithoutTime(wanted)));
        }
        // QStringList::contains matches whole items, so only the save row, whose arguments include
        // "saved.json", compares its own file.
        if (command.contains("saved.json")) {
            QCOMPARE(WithoutTime(ReadJson(File("saved.json"))), now);
        }
    }

    void commissionOnAHostileLine_data()
    {
        QTest::addColumn<QStringList>("sim");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QString>("said");

        // 0x001F in the expected text is BaudRegister, the register this row's fault strikes.
        QTest::newRow("one lost read reply")
            << QStringList{} << Faults{{Kind::Drop, 1, ReadHolding, BaudRegister}}
            << "retry 1 of 2 after no reply to function 03 at register 0x001F";
        QTest::newRow("one lost write echo")
            << QStringList{} << Faults{{Kind::Drop, 1, WriteSingle}}
            << "reading the register back after no reply to function 06 at register 0x001F";
        // With a fixed seed, the noise the simulator adds is meant to repeat from run to run. No
        // relay fault is listed, so FaultsDone must be 0.
        QTest::newRow("5 % noise") << QStringList{"--noise", "0.05", "--seed", "1"} << Faults{}
                                   << "retry 1 of 2 after wrong CRC";
    }

    void commissionOnAHostileLine()
    {
        QFETCH(QStringList, sim);
        QFETCH(Faults, faults);
        QFETCH(QString, said);

        // `cabinet` comes from `factory`, which already lacks "saved", so it can be compared
        // without WithoutTime below.
        QJsonObject cabinet = factory;
        cabinet["baud"] = 19200;
        cabinet["station"] = 11;
        WriteJson(File("cabinet.json"), cabinet);
        // Each row gets its own records folder, named from its data tag with spaces changed to
        // dashes, so for example "one lost read reply" becomes "records-one-lost-read-reply".
        const QString dir = File(QStringLiteral("records-%1").arg(QTest::currentDataTag()).replace(' ', '-'));

        SimModule module(sim);
        Finished run;
        {
            LineRelay relay(module.Device().toStdString(), faults);
            QVERIFY(!relay.Device().empty());
            MapPorts(relay, module);
            run = RunCtl({"commission", "COM1", File("cabinet.json"), "--records", dir, "--samples", "5"});
            QCOMPARE(relay.FaultsDone(), static_cast<int>(faults.size()));
        }
        const QString all = run.out + run.err;
        QVERIFY2(run.exitCode == 0, qPrintable(all));
        QVERIFY2(all.contains(said), qPrintable(all));
        // The summary must name the new station and rate in a single line; \d+ accepts any ID.
        QVERIFY2(run.out.contains(QRegularExpression("PASS ID \\d+ station 11 at 19200 8 N 1")), qPrintable(all));

        const QStringList names = QDir(dir).entryList({"vk35-*.json"}, QDir::Files);
        QCOMPARE(names.size(), 1);
        const QJsonObject record = ReadJson(QDir(dir).filePath(names.front()));
        QCOMPARE(record["result"].toString(), QStringLiteral("PASS"));
        // Each row forces at least one retry, and the record has to count it.
        QVERIFY(record["retries"].toInt() >= 1);
        QCOMPARE(record["station"].toInt(), 11);

        // The module holds what the record says, read on a clean line at its new settings.
        const Finished clean =
            RunCtl({"save", "COM2", "-o", File("commissioned.json"), "--baud", "19200", "--address", "11"});
        QVERIFY2(clean.exitCode == 0, qPrintable(clean.err));
        const QJsonObject now = WithoutTime(ReadJson(File("commissioned.json")));
        // The record's "after" configuration must be what the module really holds, not what was
        // asked of it.
        QCOMPARE(now, WithoutTime(record["after"].toObject()));
        QCOMPARE(WithoutId(now), WithoutId(cabinet));
    }
};

QTEST_GUILESS_MAIN(HostileLineTest)
#include "HostileLineTest.moc"
