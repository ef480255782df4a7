/*
 * Runs vk35ctl end to end as a child process, against vk35-sim modules or bare pseudo-terminals
 * that are mapped to COM numbers in the settings vk35ctl shares with the window. Each slot checks
 * exit codes, printed texts, JSON and CSV output, and what the module holds afterwards. Most slots
 * save a module's configuration, edit it with SetChannel, apply or diff it, and then prove the
 * module's contents with diff's exit code 0 or FieldsThatDiffer. The helpers read vk35ctl line by
 * line, so a test can freeze the module with SIGSTOP or signal vk35ctl mid-apply;
 * StartWithOutputGone closes vk35ctl's output after its first written register. init clears the
 * port mappings before every slot, while the `files` folder lasts the whole run. Across the slots,
 * exit 1 goes with differences and refused values, 2 with unusable files, settings lines and
 * arguments, 3 with a port that is silent or held, and 129 and 130 with a hang-up or interrupt.
 */
#include "codec/Module1.h"
#include "serial/QtPortLibrary.h"
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/Pty.h"
#include "tests/support/TempSettings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <functional>
#include <memory>
#include <set>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace CtlProcess;

// Starts vk35ctl without waiting for it to end, for tests that read its output while it runs,
// signal it or freeze its module mid-run; the caller owns the QProcess and must end it with Stop
// or waitForFinished.
void StartCtl(QProcess& process, const QStringList& args)
{
    process.start(QStringLiteral(VK35CTL_PATH), args);
    QVERIFY(process.waitForStarted(GenerousMs));
}

// The next line the process prints, waiting for it as long as it may take.
QString NextLine(QProcess& process)
{
    // Loops because waitForReadyRead returns on any new bytes, which may be only part of a line;
    // it ends once a whole line is buffered, or when nothing comes within GenerousMs or the
    // process has ended, and then readLine gives what is left, often an empty string that callers
    // take as the end.
    while (!process.canReadLine() && process.waitForReadyRead(GenerousMs)) {
    }
    return QString::fromUtf8(process.readLine());
}

// A line of apply's that says a register was written.
const QRegularExpression AChange("^changed ", QRegularExpression::MultilineOption);

// What the process printed up to its first "changed " line, a register written: on a busy
// machine a retry's line may come before it.
QString UpToFirstChange(QProcess& process)
{
    // Lines are accumulated, not only the last one, so a caller can search all of them with
    // AChange, whose multiline option lets ^ match at the start of each line.
    QString printed;
    // An empty line means the process ended or was silent for GenerousMs; output after the first
    // change stays buffered in the QProcess for a later readAllStandardOutput.
    for (QString line = NextLine(process); !line.isEmpty(); line = NextLine(process)) {
        printed += line;
        if (line.startsWith("changed "))
            break;
    }
    return printed;
}

void Stop(QProcess& process)
{
    // SIGTERM first, so vk35ctl ends as it would for a user; kill only if it has not ended within
    // GenerousMs, and the second wait reaps it either way.
    process.terminate();
    if (!process.waitForFinished(GenerousMs))
        process.kill();
    process.waitForFinished(GenerousMs);
}

// A settings file of its own, in a folder of its own, for a vk35ctl run.
QProcessEnvironment EnvironmentWithConfigHome(const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QSettings on Linux looks for its file under XDG_CONFIG_HOME, so the run reads
    // folder/vk35tool/vk35tool.conf and not the test's own settings; the rest of the environment
    // is kept.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
    return environment;
}

// The reply to a request for registers of a module whose every register holds `word`.
QByteArray WordsFor(const QByteArray& request, std::uint16_t word)
{
    // The request is read as a Modbus RTU read: station, function, start address in two bytes,
    // register count in two bytes, then the CRC, so byte 5 is the low byte of the count and the
    // high byte at index 4 is not used.
    const auto count = static_cast<std::uint8_t>(request[5]);
    // The reply repeats station and function, then gives a byte count of two per register: a
    // request for 4 registers gets 8 here, followed by 8 data bytes.
    Module1::Bytes reply{static_cast<std::uint8_t>(request[0]), static_cast<std::uint8_t>(request[1]),
                         static_cast<std::uint8_t>(count * 2)};
    for (int i = 0; i < count; ++i) {
        // Each register goes out high byte first, the Modbus word order: 0x0042 is sent as 0x00
        // then 0x42.
        reply.push_back(static_cast<std::uint8_t>(word >> 8));
        reply.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    // AppendCrc returns the frame with its check appended, which completes the reply the way a
    // module would send it.
    reply = Module1::AppendCrc(reply);
    return QByteArray(reinterpret_cast<const char*>(reply.data()), static_cast<qsizetype>(reply.size()));
}

// A vk35ctl whose output goes to a pipe that its reader closes after the first line, as a
// terminal that went away or `| head -1` does, and whose error stream goes to a file.
struct OutputGone {
    // -1 when the spawn failed; otherwise it is the shell's pid, which exec hands on to vk35ctl,
    // so signals sent to it reach vk35ctl.
    pid_t pid = -1;
    // Empty when vk35ctl ended or closed its output before printing such a line.
    QString firstChange;  // the first "changed " line apply printed
};

// `shell` runs before vk35ctl takes the process over, as a wrapper such as nohup would.
OutputGone StartWithOutputGone(const QStringList& args, const QString& errFile, const QString& shell = {})
{
    OutputGone run;
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of vk35ctl except the dup2 onto its standard output, so
    // once the parent's copy of the write end is closed, vk35ctl is the only writer, and closing
    // the read end is felt by it alone.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    // sh -c runs `shell`, then exec replaces the shell with vk35ctl: after a -c script, "$0" is
    // the next word, VK35CTL_PATH, and "$@" is the args, each quoted so that spaces survive. With
    // ":" the prefix does nothing; with "trap '' HUP" the hang-up is ignored, and an ignored
    // signal stays ignored across exec.
    QList<QByteArray> words{"/bin/sh", "-c", (shell + QStringLiteral("; exec \"$0\" \"$@\"")).toUtf8(),
                            QByteArrayLiteral(VK35CTL_PATH)};
    for (const QString& arg : args)
        words.append(arg.toUtf8());
    // argv points into the QByteArrays in words, which stay alive until the spawn is done; data()
    // on a non-const QByteArray gives the writable char* that posix_spawn takes.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end and standard error a file opened
    // fresh, truncated, mode 0600, so whatever vk35ctl tells there survives after its output is
    // gone.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray errPath = QFile::encodeName(errFile);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // environ passes the test's own environment unchanged.
    const int spawned = ::posix_spawn(&run.pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // If the spawn failed, the pid is reset to -1; with the write end already closed, the read
    // loop below then ends at once with nothing read.
    if (spawned != 0)
        run.pid = -1;
    // A busy machine may make apply retry before its first write: the retry's line comes first.
    QString line;
    char c = 0;
    // Reads one byte at a time and stops right after the first "changed " line; lines before it,
    // such as a retry's, are dropped. At end of file the loop ends and firstChange stays empty.
    while (::read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            // Bytes are taken as Latin-1 characters; only the ASCII prefix "changed " is tested.
            line += QLatin1Char(c);
        } else if (line.startsWith("changed ")) {
            run.firstChange = line;
            break;
        } else {
            line.clear();
        }
    }
    ::close(out[0]);
    // The read end is closed by now, so vk35ctl's next write to standard output finds no reader,
    // the pipe's form of a vanished terminal; the caller still has to reap the pid, with
    // ExitStatus.
    return run;
}

// The exit status of a process that ended normally, else -1.
int ExitStatus(pid_t pid)
{
    int status = 0;
    // Blocks until the child ends; a death by signal or a waitpid error gives -1, so a caller that
    // compares with 129 or 0 learns that vk35ctl exited by itself with that code.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The same steps as WithChannel, but in place: QJsonArray and QJsonObject hand out copies, so each
// level is written back, the channel into the array and the array into config. Channels are
// 0-based, so 2 is CH3.
void SetChannel(QJsonObject& config, int channel, const QString& key, const QJsonValue& value)
{
    QJsonArray channels = config["channels"].toArray();
    QJsonObject one = channels[channel].toObject();
    one[key] = value;
    channels[channel] = one;
    config["channels"] = channels;
}

// The fields in which the module behind COM1 differs from the configuration in `file`.
std::set<QString> FieldsThatDiffer(const QString& file, const QStringList& line)
{
    // The file comes first and COM1 second, with the line's options after them. A line such as
    // "CH3 upper_limit_tenths: 1000 -> 2002" gives "CH3 upper_limit_tenths", the text before the
    // first colon; a line without " -> ", such as "no differences", adds nothing, so an empty set
    // means the module matches the file.
    const Finished diff = RunCtl(QStringList{"diff", file, "COM1"} + line);
    std::set<QString> differing;
    for (const QString& difference : diff.out.split('\n'))
        if (difference.contains(" -> "))
            differing.insert(difference.section(':', 0, 0));
    return differing;
}

}  // namespace

// vk35ctl against simulated modules on pseudo-terminals, named by COM numbers as the window names them.
class CtlSimTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    // Lives as long as the test object, so files left by one slot stay for the next; a slot that
    // needs a file fresh removes it or writes it with Truncate.
    QTemporaryDir files;

    QString File(const QString& name) const { return files.filePath(name); }

private slots:
    // Runs before every slot and drops each port mapping an earlier slot made, so the slot's own
    // MapPort calls are the only ones vk35ctl sees.
    void init() { QSettings(QStringLiteral("vk35tool"), QStringLiteral("vk35tool")).clear(); }

    void scanFindsModulesOnTwoPortsAtTheirRatesAndStationsAndNothingElse()
    {
        // Two modules at different rates and stations, a pty with nothing answering, and a path to
        // nothing: scan must find exactly the two, each at its own rate and station.
        SimModule first({"--baud", "19200", "--address", "1"});
        SimModule second({"--baud", "115200", "--address", "17"});
        Pty silent;
        MapPort(1, first.Device());
        MapPort(2, silent.SlavePath());
        MapPort(3, second.Device());
        MapPort(4, File("no-such-device"));

        // --json prints an array of the modules found, in port order, which expected[] below
        // relies on.
        const Finished scan = RunCtl({"scan", "--ports", "1-4", "--rates", "9600,19200,115200", "--json"});
        // The line naming no device is told of, and the search goes on without it.
        QCOMPARE(scan.exitCode, 2);
        QVERIFY2(scan.err.contains("COM4=" + File("no-such-device") + " names no usable device"), qPrintable(scan.err));
        const QJsonArray found = QJsonDocument::fromJson(scan.out.toUtf8()).array();
        QCOMPARE(found.size(), 2);
        // Each module as scan must report it, with the options a save needs to reach it: station 1
        // needs only the rate, station 17 needs --address as well.
        const struct {
            QString port;
            QString device;
            int baud;
            int station;
            QStringList line;
        } expected[] = {
            {"COM1", first.Device(), 19200, 1, {"--baud", "19200"}},
            {"COM3", second.Device(), 115200, 17, {"--baud", "115200", "--address", "17"}},
        };
        for (int i = 0; i < 2; ++i) {
            const QJsonObject module = found[i].toObject();
            QCOMPARE(module["port"].toString(), expected[i].port);
            QCOMPARE(module["device"].toString(), expected[i].device);
            QCOMPARE(module["baud"].toInt(), expected[i].baud);
            QCOMPARE(module["station"].toInt(), expected[i].station);
            const QString saved = File(expected[i].port + ".json");
            // The id scan reported must equal the one a save of the same module writes, which ties
            // the scan's answer to that very module.
            QCOMPARE(RunCtl(QStringList{"save", expected[i].port, "-o", saved} + expected[i].line).exitCode, 0);
            QCOMPARE(module["id"].toInt(), ReadJson(saved)["id"].toInt());
        }
    }

    void aSavedConfigurationAppliedToAnotherModuleLeavesNoDifference()
    {
        // The target starts at another rate and station, and apply must carry the source's over to
        // it.
        SimModule source({"--baud", "115200", "--address", "1"});
        SimModule target({"--baud", "57600", "--address", "5"});
        MapPort(1, source.Device());
        MapPort(2, target.Device());

        // The source first takes settings of its own, so the copy has something to carry.
        const QStringList sourceLine{"--baud", "115200"};
        // The source's configuration as it starts, edited below and applied, so that the source
        // differs from it in several fields across several channels.
        QCOMPARE(RunCtl(QStringList{"save", "COM1", "-o", File("power-up.json")} + sourceLine).exitCode, 0);
        QJsonObject changed = ReadJson(File("power-up.json"));
        changed["sensor_type"] = "K";
        // Channel indices are 0-based: 2 is CH3, as the expected line "changed CH3
        // upper_limit_tenths: 1000 -> 125" shows, 1000 being the value before.
        SetChannel(changed, 2, "analog_type", "0~10V");
        SetChannel(changed, 2, "upper_limit_tenths", 125);
        SetChannel(changed, 5, "lower_limit_tenths", -300);
        SetChannel(changed, 7, "calibration_tenths", -15);
        SetChannel(changed, 7, "enable", "关闭");
        WriteJson(File("changed.json"), changed);
        const Finished prepare = RunCtl(QStringList{"apply", "COM1", File("changed.json")} + sourceLine);
        QCOMPARE(prepare.exitCode, 0);
        QVERIFY2(prepare.out.contains("changed CH3 upper_limit_tenths: 1000 -> 125"), qPrintable(prepare.out));

        // Saved again from the module, so source.json holds what COM1 really holds after the
        // apply, not the edited file.
        QCOMPARE(RunCtl(QStringList{"save", "COM1", "-o", File("source.json")} + sourceLine).exitCode, 0);
        // diff reports a difference with exit 1 and a "station: 1 -> 5" line; the target is
        // reached at its own 57600 baud and station 5.
        const Finished before = RunCtl({"diff", File("source.json"), "COM2", "--baud", "57600", "--address", "5"});
        QCOMPARE(before.exitCode, 1);
        QVERIFY2(before.out.contains("station: 1 -> 5"), qPrintable(before.out));

        // Carrying the rate and station over means vk35ctl must then talk to the target at its new
        // settings; "confirmed at COM2" is what shows it did.
        const Finished apply = RunCtl({"apply", "COM2", File("source.json"), "--baud", "57600", "--address", "5"});
        QVERIFY2(apply.exitCode == 0, qPrintable(apply.out + apply.err));
        QVERIFY2(apply.out.contains("confirmed at COM2"), qPrintable(apply.out));

        // The target now runs at the source's 115200 baud and station 1.
        const Finished modules = RunCtl(QStringList{"diff", "COM1", "COM2"} + sourceLine);
        // COM2 is now reached with the source's options, since its rate and station have changed;
        // exit 0 and "no differences" mean every field matches.
        QVERIFY2(modules.exitCode == 0, qPrintable(modules.out + modules.err));
        QVERIFY(modules.out.contains("no differences"));
        // Comparing the file with the module gives the same answer as comparing module with
        // module.
        QCOMPARE(RunCtl(QStringList{"diff", File("source.json"), "COM2"} + sourceLine).exitCode, 0);
    }

    void aValueTheModuleWouldRefuseIsReportedAndNothingIsWritten()
    {
        SimModule module({"--baud", "115200"});
        MapPort(1, module.Device());
        const QStringList line{"--baud", "115200"};
        QCOMPARE(RunCtl(QStringList{"save", "COM1", "-o", File("saved.json")} + line).exitCode, 0);
        QJsonObject wrong = ReadJson(File("saved.json"));
        wrong["sensor_type"] = "K";
        // Index 3 is CH4; 200 tenths is 20.0, past the ceiling of 127 tenths that the message
        // gives.
        SetChannel(wrong, 3, "calibration_tenths", 200);
        WriteJson(File("wrong.json"), wrong);

        const Finished apply = RunCtl(QStringList{"apply", "COM1", File("wrong.json")} + line);
        // Exit 1 for the refusal. The diff exit 0 afterwards shows the module still matches
        // saved.json, so not even sensor_type "K", a change another slot applies, was written.
        QCOMPARE(apply.exitCode, 1);
        QVERIFY2(apply.err.contains("CH4 calibration_tenths: 200; the module takes -128 to 127 tenths (-12.8 to 12.7)"),
                 qPrintable(apply.err));
        QCOMPARE(RunCtl(QStringList{"diff", File("saved.json"), "COM1"} + line).exitCode, 0);
    }

    // A module whose store holds CH1's analog type 65529 and CH2's enable 42.
    void codesTheModuleCannotHoldAreNamedNeverShownAsSettings()
    {
        // The presets put codes straight into the module's store, so vk35ctl meets values that
        // none of its settings names.
        SimModule module({"--preset", "0xC8=65529", "--preset", "0x259=42"});
        MapPort(1, module.Device());

        // read still prints its table, but it exits 1 and names each unheld code on the error
        // stream.
        const Finished read = RunCtl({"read", "COM1", "config"});
        QCOMPARE(read.exitCode, 1);
        for (const char* shown : {"CH1 analog_type: not in the module's list (code 65529)",
                                  "CH2 enable: not in the module's list (code 42)"})
            QVERIFY2(read.err.contains(QString::fromUtf8(shown)), qPrintable(read.err));
        // Runs of spaces are collapsed to one, so the check does not depend on column widths; the
        // cell must say the code is not in the list, and no line may end in the bare number as
        // though it were a setting.
        QVERIFY2(QString(read.out).replace(QRegularExpression(" +"), " ")
                     .contains("CH1 analog_type not in the module's list (code 65529)\n"),
                 qPrintable(read.out));
        QVERIFY2(!read.out.contains("65529\n"), qPrintable(read.out));

        const Finished json = RunCtl({"read", "COM1", "all", "--json"});
        QCOMPARE(json.exitCode, 1);
        const QJsonObject printed = QJsonDocument::fromJson(json.out.toUtf8()).object();
        // In JSON the field itself is null and a separate *_code field carries the raw number; the
        // config and ad sections must both show CH1's analog type this way.
        for (const char* section : {"config", "ad"}) {
            const QJsonObject ch1 = printed[section].toObject()["channels"].toArray()[0].toObject();
            QVERIFY2(ch1["analog_type"].isNull(), section);
            QCOMPARE(ch1["analog_type_code"].toInt(), 65529);
        }
        const QJsonObject ch2 = printed["config"].toObject()["channels"].toArray()[1].toObject();
        QVERIFY(ch2["enable"].isNull());
        QCOMPARE(ch2["enable_code"].toInt(), 42);

        // With --lang zh_CN the message is translated, so the English wording must be absent while
        // the field name and the code remain.
        const Finished chinese = RunCtl({"--lang", "zh_CN", "read", "COM1", "config"});
        QCOMPARE(chinese.exitCode, 1);
        QVERIFY2(chinese.err.contains("CH1 analog_type: ") && chinese.err.contains("65529")
                     && !chinese.err.contains("not in the module's list"),
                 qPrintable(chinese.err));
    }

    void saveLeavesTheFileAsItWasWhenTheModuleHoldsACodeItCannotHold()
    {
        SimModule module({"--preset", "0x259=42"});
        MapPort(1, module.Device());
        // Known content goes in first, so a failed save can be seen to leave the file byte for
        // byte as it was, neither emptied nor half written.
        const QByteArray before = "{\"kept\": true}\n";
        const QString path = File("good.json");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(before), before.size());
        }

        const Finished save = RunCtl({"save", "COM1", "-o", path});

        QCOMPARE(save.exitCode, 1);
        QVERIFY2(save.err.contains("CH2 enable: not in the module's list (code 42)"), qPrintable(save.err));
        QVERIFY2(save.err.contains("nothing saved"), qPrintable(save.err));
        // "saved" must not appear on standard output, since nothing was saved.
        QVERIFY2(!save.out.contains("saved"), qPrintable(save.out));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // How a technician repairs such a module: a good configuration given to it.
    void applyRepairsACodeTheModuleCannotHold()
    {
        // A module with the simulator's defaults provides the good configuration; the other holds
        // an unheld code in CH1's analog type.
        SimModule good({});
        SimModule garbled({"--preset", "0xC8=65529"});
        MapPort(1, good.Device());
        MapPort(2, garbled.Device());
        QCOMPARE(RunCtl({"save", "COM1", "-o", File("good.json")}).exitCode, 0);

        // diff shows the unheld code on the module's side and the file's value on the other.
        const Finished diff = RunCtl({"diff", "COM2", File("good.json")});
        QCOMPARE(diff.exitCode, 1);
        QVERIFY2(diff.out.contains("CH1 analog_type: not in the module's list (code 65529) -> 4~20mA"),
                 qPrintable(diff.out));

        const Finished apply = RunCtl({"apply", "COM2", File("good.json")});
        QVERIFY2(apply.exitCode == 0, qPrintable(apply.out + apply.err));
        QVERIFY2(apply.out.contains("changed CH1 analog_type: not in the module's list (code 65529) -> 4~20mA"),
                 qPrintable(apply.out));
        // A read afterwards must succeed and show the file's value, proving the code was replaced
        // in the module itself.
        const Finished read = RunCtl({"read", "COM2", "config", "--json"});
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        QCOMPARE(QJsonDocument::fromJson(read.out.toUtf8())["config"]["channels"][0]["analog_type"].toString(),
                 QStringLiteral("4~20mA"));
    }

    void aModuleThatFallsSilentMidApplyGivesExit3AndWhatWasWritten()
    {
        // At 9600 baud the writes take long enough that apply is still busy when the module is
        // frozen.
        SimModule module({"--baud", "9600"});
        MapPort(1, module.Device());
        QCOMPARE(RunCtl({"save", "COM1", "-o", File("saved.json")}).exitCode, 0);
        QJsonObject many = ReadJson(File("saved.json"));
        // 8 channels times 3 fields is 24 changes, so a complete apply would print 24 "changed "
        // lines.
        for (int ch = 0; ch < 8; ++ch) {
            SetChannel(many, ch, "upper_limit_tenths", 2000 + ch);
            SetChannel(many, ch, "lower_limit_tenths", -100 - ch);
            SetChannel(many, ch, "calibration_tenths", ch);
        }
        WriteJson(File("many.json"), many);

        QProcess apply;
        StartCtl(apply, {"apply", "COM1", File("many.json")});
        // Waits until at least one register is written before freezing the module, so the failure
        // comes mid-apply.
        const QString first = UpToFirstChange(apply);
        QVERIFY2(first.contains(AChange), qPrintable(first));
        // SIGSTOP freezes vk35-sim: its pty stays open but nothing answers, so vk35ctl's next
        // request goes unanswered. SimModule's destructor sends SIGCONT before it ends the
        // simulator.
        module.Signal(SIGSTOP);
        QVERIFY(apply.waitForFinished(GenerousMs));
        // The lines UpToFirstChange consumed are put back in front of what is left in the buffer,
        // so the count covers every line.
        const QString out = first + QString::fromUtf8(apply.readAllStandardOutput());
        const QString err = QString::fromUtf8(apply.readAllStandardError());

        QCOMPARE(apply.exitCode(), 3);
        QVERIFY2(err.contains("no reply to function 0"), qPrintable(err));
        QVERIFY2(err.contains("at 9600 8 N 1, station 1"), qPrintable(err));
        // At least the one already seen and fewer than all 24; the error stream must repeat the
        // count after "before that: ", as "before that: 5" for five lines.
        const int written = static_cast<int>(out.count(QStringLiteral("changed ")));
        QVERIFY2(written >= 1 && written < 24, qPrintable(out));
        QVERIFY2(err.contains(QStringLiteral("before that: %1").arg(written)), qPrintable(err));
    }

    void readShowsTheTextsTheWindowShows()
    {
        // CH1 at half its range, CH2 open and CH3 over, the inputs the simulator is told to
        // present.
        SimModule module({"--baud", "115200", "--input", "CH1=0.5", "--input", "CH2=open", "--input", "CH3=over"});
        MapPort(1, module.Device());
        const QStringList line{"--baud", "115200"};

        const Finished values = RunCtl(QStringList{"read", "COM1", "values", "--csv"} + line);
        QCOMPARE(values.exitCode, 0);
        const QStringList rows = values.out.split('\n', Qt::SkipEmptyParts);
        // One header and one row for each of the 8 channels.
        QCOMPARE(rows.size(), 9);
        QCOMPARE(rows[0], QStringLiteral("channel,value,value_tenths"));
        QCOMPARE(rows[1], QStringLiteral("1,50,500"));  // half of 0.0 to 100.0
        // The open input shows a text where a number would be; only the start of the row is
        // checked.
        QVERIFY2(rows[2].startsWith(QStringLiteral("2,错误,")), qPrintable(rows[2]));

        const Finished all = RunCtl(QStringList{"read", "COM1", "all", "--json"} + line);
        QCOMPARE(all.exitCode, 0);
        const QJsonObject sections = QJsonDocument::fromJson(all.out.toUtf8()).object();
        const QJsonArray ad = sections["ad"].toObject()["channels"].toArray();
        QCOMPARE(ad.size(), 8);
        // Texts in the ad section that must match what the window shows; index 0 is CH1.
        const struct {
            int channel;
            const char* key;
            const char* text;
        } shown[] = {
            {0, "analog_type", "4~20mA"}, {0, "protocol1", "12.000mA"}, {0, "nevra", "12.000Ma"},
            {1, "nevra", "开路"},          {2, "nevra", "短路"},
        };
        for (const auto& s : shown)
            QCOMPARE(ad[s.channel].toObject()[s.key].toString(), QString::fromUtf8(s.text));
        // The raw register value is given as a number next to the texts.
        QCOMPARE(ad[0].toObject()["protocol2_raw"].toInt(), 32768);
        const QJsonObject config = sections["config"].toObject();
        QCOMPARE(config["baud"].toString(), QStringLiteral("115200"));
        const QJsonArray channels = config["channels"].toArray();
        QCOMPARE(channels.size(), 8);
        QCOMPARE(channels[0].toObject()["channel"].toInt(), 1);
        // A limit is given both as text in units and as an integer in tenths: "100" and 1000.
        QCOMPARE(channels[0].toObject()["upper_limit"].toString(), QStringLiteral("100"));
        QCOMPARE(channels[0].toObject()["upper_limit_tenths"].toInt(), 1000);
        QCOMPARE(channels[0].toObject()["analog_type"].toString(), QStringLiteral("4~20mA"));
        QCOMPARE(sections["values"].toObject()["channels"].toArray().size(), 8);
    }

    void aModuleThatWillNotReadItsConfigurationInBlocksIsReadOneByOne()
    {
        // COM2 answers block reads normally and is the module the refusing one is compared with.
        SimModule plain({"--baud", "115200"});
        MapPort(2, plain.Device());
        // Three ways to refuse block reads: exception 02, exception 03, or no reply at all; each
        // must make vk35ctl fall back to single-register reads.
        for (const QString& refusal : {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("silent")}) {
            // A fresh module for each kind, destroyed at the end of the loop body; MapPort
            // overwrites COM1 each time.
            SimModule module({"--baud", "115200", "--no-blocks", refusal});
            MapPort(1, module.Device());
            // -v makes vk35ctl tell each fallback on the error stream, and diff must still find no
            // differences.
            const Finished diff = RunCtl({"diff", "COM1", "COM2", "-v", "--baud", "115200"});
            QVERIFY2(diff.exitCode == 0, qPrintable(refusal + ": " + diff.out + diff.err));
            QVERIFY(diff.out.contains("no differences"));
            // Said once for each run of the module's that was refused, none for the other's.
            QCOMPARE(diff.err.count(QStringLiteral("one register at a time")), 6);
            // The message names the port with its device in parentheses, and only COM1.
            QVERIFY2(diff.err.contains("COM1 (") && !diff.err.contains("COM2 ("), qPrintable(diff.err));
            QVERIFY2(diff.err.contains(refusal == "silent" ? "no reply" : "exception " + refusal), qPrintable(diff.err));

            // Without -v the fallback happens without a word: nothing on the error stream.
            const Finished quiet = RunCtl({"save", "COM1", "-o", File("saved.json"), "--baud", "115200"});
            QCOMPARE(quiet.exitCode, 0);
            QVERIFY2(quiet.err.isEmpty(), qPrintable(quiet.err));
        }
    }

    void theLineIsQuietAFrameGapAfterEachReply()
    {
        // A bare pty: the test plays the module itself, reading each request and writing each
        // reply, so it can time the silence between them.
        Pty line;
        MapPort(1, line.SlavePath());
        QProcess ctl;
        // No line options, so the run uses 9600 baud, the rate the figures below are worked out
        // for.
        StartCtl(ctl, {"read", "COM1", "ad"});
        // The analog types first, 4~20mA each, so that no read is made again to prove them.
        constexpr std::uint16_t FourTo20mA = 0x42;
        // 3.5 characters of 10 bits at 9600 baud.
        constexpr qint64 FrameGapNs = 3'645'833;
        // Measures from each reply to the next request. 3.5 characters of 10 bits is 35 bits, and
        // 35 / 9600 s is 3.645833 ms, hence 3'645'833 ns.
        QElapsedTimer sinceReply;
        // Four requests of 8 bytes each; the first is answered with the analog types, the rest
        // with zeros.
        for (int request = 0; request < 4; ++request) {
            const QByteArray asked = line.Read(8, GenerousMs);
            // The first request has no reply before it to measure from.
            if (request > 0)
                QVERIFY2(sinceReply.nsecsElapsed() >= FrameGapNs, qPrintable(QString::number(sinceReply.nsecsElapsed())));
            // The 13 ms sleep after this covers the 11.5 characters in the comment below: 115 bits
            // / 9600 is 11.98 ms.
            QCOMPARE(asked.size(), 8);
            // A module hears the end of the request once it has been on the line and the line
            // quiet for a frame gap: 8 characters and 3.5 more at 9600 baud.
            QTest::qSleep(13);
            // Started before the reply goes out, so that the time measured is never less than
            // the silence the program kept.
            sinceReply.start();
            // Request 0 gets FourTo20mA in every register and the later ones 0; each reply is as
            // long as its request's count asked for.
            line.Write(WordsFor(asked, request == 0 ? FourTo20mA : 0));
        }
        // vk35ctl must end with exit 0 on these four replies alone.
        QVERIFY(ctl.waitForFinished(GenerousMs));
        QVERIFY2(ctl.exitCode() == 0, ctl.readAllStandardError().constData());
    }

    void watchAppendsRowsWithRisingTimestamps()
    {
        // CH2 at half its range, which each row's third field must show as 50.
        SimModule module({"--baud", "115200", "--input", "CH2=0.5"});
        MapPort(1, module.Device());
        // --interval 0.05 and --count 4 make four readings, each a CSV row after the header.
        const Finished watch = RunCtl({"watch", "COM1", "--baud", "115200", "--interval", "0.05", "--count", "4",
                                       "--csv", File("values.csv")});
        QVERIFY2(watch.exitCode == 0, qPrintable(watch.err));

        QFile csv(File("values.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        const QByteArray bytes = csv.readAll();
        // The file starts with the UTF-8 byte-order mark EF BB BF before "time,"; on failure the
        // first 8 bytes are shown in hex.
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBFtime,"), bytes.left(8).toHex().constData());
        // mid(3) drops the three bytes of the mark before the split.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("time,ch1_value,ch2_value,ch3_value,ch4_value,ch5_value,ch6_value,ch7_value,"
                                          "ch8_value,failure"));
        QDateTime previous;
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(',');
            QCOMPARE(fields.size(), 10);
            const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
            QVERIFY2(time.isValid(), qPrintable(fields[0]));
            // The time must carry a zone: a 'Z', a '+' offset, or a '-' offset, which adds a third
            // hyphen to the date's two.
            QVERIFY2(fields[0].contains('T') && (fields[0].endsWith('Z') || fields[0].contains('+') || fields[0].count('-') > 2),
                     qPrintable(fields[0]));
            // Each row must be strictly later than the one before it.
            if (previous.isValid())
                QVERIFY2(time > previous, qPrintable(lines[i]));
            previous = time;
            // fields[2] is ch2_value, since index 0 is the time.
            QCOMPARE(fields[2], QStringLiteral("50"));  // half of 0.0 to 100.0
        }
    }
    void filesThatAreNoConfigurationOrNoPlaceForOneAreRefusedWithoutBlocking()
    {
        SimModule module({"--baud", "115200"});
        MapPort(1, module.Device());
        const QStringList line{"--baud", "115200"};
        QCOMPARE(RunCtl(QStringList{"save", "COM1", "-o", File("saved.json")} + line).exitCode, 0);
        const QString fifo = File("fifo");
        // Opening a FIFO to read blocks until a writer comes; had vk35ctl blocked, Wait would kill
        // it after GenerousMs and give exit -1, failing the check for 2.
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        QFile huge(File("huge.json"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // 1 MiB of spaces, larger than vk35ctl takes a configuration to be, going by its message.
        huge.write(QByteArray(1024 * 1024, ' '));
        huge.close();
        const QString readOnly = File("kept.json");
        QVERIFY(QFile::copy(File("saved.json"), readOnly));
        // Read-only for everyone; run as root, permission bits would not stop a write, so the "as
        // root too" case passes only if vk35ctl refuses by its own check.
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QFile keptFile(readOnly);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        // The content before the runs, to prove the refused save left it untouched.
        const QByteArray keptBefore = keptFile.readAll();
        keptFile.close();

        const struct {
            const char* name;
            QStringList args;
            const char* error;
        } cases[] = {
            {"apply from /dev/zero", {"apply", "COM1", "/dev/zero"}, "/dev/zero is not a regular file"},
            {"apply from a FIFO", {"apply", "COM1", fifo}, "is not a regular file"},
            {"apply from a folder", {"apply", "COM1", files.path()}, "is not a regular file"},
            {"apply from a file far larger than a configuration", {"apply", "COM1", huge.fileName()},
             "is larger than a configuration can be"},
            {"save onto a device node", {"save", "COM1", "-o", "/dev/null"}, "/dev/null: it is not a regular file"},
            {"save onto a FIFO", {"save", "COM1", "-o", fifo}, "it is not a regular file"},
            {"save onto a folder", {"save", "COM1", "-o", files.path()}, "it is not a regular file"},
            {"save onto a read-only file, as root too", {"save", "COM1", "-o", readOnly}, "it is read-only"},
        };
        // Each case must exit 2, give its own message and print no "saved"; the line's options are
        // added to every case.
        for (const auto& c : cases) {
            const Finished run = RunCtl(c.args + line);
            QVERIFY2(run.exitCode == 2, c.name);
            QVERIFY2(run.err.contains(c.error), qPrintable(QString(c.name) + ": " + run.err));
            QVERIFY2(!run.out.contains("saved"), c.name);
        }
        // After all the refused applies, the module still matches saved.json.
        QCOMPARE(RunCtl(QStringList{"diff", File("saved.json"), "COM1"} + line).exitCode, 0);
        QFile kept(readOnly);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), keptBefore);
    }

    void saveOnAFullDiskFailsAndLeavesTheOldFile()
    {
        QTemporaryDir small;
        const QByteArray where = small.path().toLocal8Bit();
        // A 64 KiB tmpfs over the temporary folder, which fills quickly; mounting needs
        // privileges, and without them the slot is skipped.
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("a small tmpfs cannot be mounted here (this needs root in a namespace that allows mounting)");
        // The guard unmounts on every way out of the slot, a failed QVERIFY included, and does so
        // before `small` removes its folder, since it is destroyed first.
        const auto unmount = qScopeGuard([&] { ::umount(where.constData()); });

        SimModule module({"--baud", "115200"});
        MapPort(1, module.Device());
        const QStringList line{"--baud", "115200"};
        const QString saved = small.filePath("module.json");
        QCOMPARE(RunCtl(QStringList{"save", "COM1", "-o", saved} + line).exitCode, 0);
        QFile original(saved);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        QVERIFY(before.size() > 1000);

        QFile filler(small.filePath("filler"));
        // Unbuffered, so each write goes straight to the file and a short write shows the moment
        // the tmpfs is full; 512-byte blocks go in until one does not fit whole.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();

        // The same save onto the full disk must fail with exit 2 and "cannot write" and leave the
        // old content as it was.
        const Finished full = RunCtl(QStringList{"save", "COM1", "-o", saved} + line);
        QVERIFY2(full.exitCode == 2, qPrintable(full.out + full.err));
        QVERIFY2(full.err.contains("cannot write " + saved), qPrintable(full.err));
        QVERIFY2(!full.out.contains("saved"), qPrintable(full.out));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
        // Two files, module.json and filler; a third would be a temporary file left behind.
        QCOMPARE(QDir(small.path()).entryList(QDir::Files).size(), 2);  // no temporary file left behind
    }

    void aPortHeldByAnotherProgramIsRefusedNamingIt()
    {
        SimModule module({"--baud", "115200"});
        MapPort(1, module.Device());
        const QStringList line{"--baud", "115200"};
        // The port library the window uses, living in this test process, with every port number
        // mapped to the module's device.
        QtPortLibrary window([&](int) { return module.Device(); });

        QProcess watch;
        // watch holds COM1 while it runs; its first line is the header and the next one a reading.
        StartCtl(watch, QStringList{"watch", "COM1", "--interval", "0.2"} + line);
        NextLine(watch);  // the header
        QVERIFY2(NextLine(watch).contains(':'), "no reading came");
        // A second vk35ctl is refused with exit 3 and told the holder's pid, which is watch's.
        const Finished second = RunCtl(QStringList{"read", "COM1"} + line);
        QCOMPARE(second.exitCode, 3);
        const QString heldByWatch = QStringLiteral("COM1 (%1) is in use by another program (pid %2)")
                                        .arg(module.Device())
                                        .arg(watch.processId());
        QVERIFY2(second.err.contains(heldByWatch), qPrintable(second.err));
        // While watch holds the port, the window's open fails too, and it leaves a reason text.
        QVERIFY(window.sio_open(1) < 0);
        QVERIFY2(!window.LastErrorText(1).empty(), "the window gave no reason");
        // Ending watch frees the port for the window.
        Stop(watch);

        // Now the window holds it, so vk35ctl must name this test process's pid, the process the
        // window lives in.
        QCOMPARE(window.sio_open(1), SIO_OK);
        const Finished whileWindowHolds = RunCtl(QStringList{"read", "COM1"} + line);
        QCOMPARE(whileWindowHolds.exitCode, 3);
        QVERIFY2(whileWindowHolds.err.contains(QStringLiteral("is in use by another program (pid %1)")
                                                   .arg(QCoreApplication::applicationPid())),
                 qPrintable(whileWindowHolds.err));
        // With the window's port closed, a read succeeds again.
        window.sio_close(1);
        QCOMPARE(RunCtl(QStringList{"read", "COM1"} + line).exitCode, 0);
    }

    void aStopSignalDuringApplyFinishesTheRegisterInHandAndListsTheRest()
    {
        // A slow line, so the signal comes while there is still much to write.
        SimModule module({"--baud", "2400"});
        MapPort(1, module.Device());
        const QStringList line{"--baud", "2400"};
        const Finished save = RunCtl(QStringList{"save", "COM1", "-o", File("before.json")} + line);
        QVERIFY2(save.exitCode == 0, qPrintable(save.err));
        QJsonObject wanted = ReadJson(File("before.json"));
        for (int ch = 0; ch < 8; ++ch) {
            SetChannel(wanted, ch, "upper_limit_tenths", 2000 + ch);
            SetChannel(wanted, ch, "calibration_tenths", ch + 1);
        }
        // 8 channels times 2 fields, plus parity and station, gives the 18 differences below.
        wanted["parity"] = "EVEN";
        wanted["station"] = 7;
        WriteJson(File("wanted.json"), wanted);
        constexpr int Differences = 18;

        QProcess apply;
        StartCtl(apply, QStringList{"apply", "COM1", File("wanted.json")} + line);
        const QString first = UpToFirstChange(apply);
        QVERIFY2(first.contains(AChange), qPrintable(first));
        ::kill(static_cast<pid_t>(apply.processId()), SIGINT);
        // SIGINT after the first write: vk35ctl finishes the register in hand and exits by itself
        // with 130, that is 128 plus SIGINT's number 2, a normal exit and not a death by signal.
        QVERIFY(apply.waitForFinished(GenerousMs));
        QCOMPARE(apply.exitStatus(), QProcess::NormalExit);
        QCOMPARE(apply.exitCode(), 130);
        const QStringList out = (first + QString::fromUtf8(apply.readAllStandardOutput())).split('\n');
        const QString err = QString::fromUtf8(apply.readAllStandardError());
        std::set<QString> changed;
        std::set<QString> notWritten;
        // "changed " is 8 characters, so "changed CH3 upper_limit_tenths: ..." gives "CH3
        // upper_limit_tenths"; "not written " is 12 characters and is followed by the field.
        for (const QString& printed : out) {
            if (printed.startsWith("changed "))
                changed.insert(printed.mid(8).section(':', 0, 0));
            if (printed.startsWith("not written "))
                notWritten.insert(printed.mid(12));
        }
        QVERIFY2(!notWritten.empty(), qPrintable(out.join('\n')));
        // Each difference is either reported written or listed as not written, none twice and none
        // lost: together the two sets make 18.
        QCOMPARE(static_cast<int>(changed.size() + notWritten.size()), Differences);
        // The summary's counts must equal the lines counted here.
        const QString summary =
            QStringLiteral("%1 written and read back, %2 not written").arg(changed.size()).arg(notWritten.size());
        QVERIFY2(err.contains(summary), qPrintable(err));

        // The module, still at its old line, holds exactly what was reported written.
        QCOMPARE(FieldsThatDiffer(File("wanted.json"), line), notWritten);

        // A second signal does not wait for a safe point.
        QCOMPARE(RunCtl(QStringList{"apply", "COM1", File("before.json")} + line).exitCode, 0);
        // With the module back at before.json, the second run again has everything to write;
        // SIGINT followed at once by SIGTERM must end vk35ctl by the signal, which QProcess
        // reports as CrashExit.
        QProcess impatient;
        StartCtl(impatient, QStringList{"apply", "COM1", File("wanted.json")} + line);
        QVERIFY(UpToFirstChange(impatient).contains(AChange));
        ::kill(static_cast<pid_t>(impatient.processId()), SIGINT);
        ::kill(static_cast<pid_t>(impatient.processId()), SIGTERM);
        QVERIFY(impatient.waitForFinished(GenerousMs));
        QCOMPARE(impatient.exitStatus(), QProcess::CrashExit);
    }

    void aHangUpDuringApplyWithItsOutputGoneFinishesTheRegisterAndTellsTheRestOnTheErrorStream()
    {
        SimModule module({"--baud", "2400"});
        MapPort(1, module.Device());
        const QStringList line{"--baud", "2400"};
        QCOMPARE(RunCtl(QStringList{"save", "COM1", "-o", File("before.json")} + line).exitCode, 0);
        QJsonObject wanted = ReadJson(File("before.json"));
        for (int ch = 0; ch < 8; ++ch) {
            SetChannel(wanted, ch, "upper_limit_tenths", 2000 + ch);
            SetChannel(wanted, ch, "calibration_tenths", ch + 1);
        }
        WriteJson(File("wanted.json"), wanted);
        // Only the 8 channels' two fields differ, 16 in all; parity and station stay, so the
        // module can still be reached at 2400 baud afterwards.
        constexpr int Differences = 16;
        const QStringList apply = QStringList{"apply", "COM1", File("wanted.json")} + line;

        // The connection goes: the output with it, and the hang-up comes in the midst of the writes.
        const OutputGone hungUp = StartWithOutputGone(apply, File("hungup.err"), ":");
        QVERIFY(hungUp.pid > 0);
        QVERIFY(!hungUp.firstChange.isEmpty());
        ::kill(hungUp.pid, SIGHUP);
        // SIGHUP mid-write: vk35ctl exits by itself with 129, that is 128 plus SIGHUP's number 1.
        QCOMPARE(ExitStatus(hungUp.pid), 129);
        QFile errFile(File("hungup.err"));
        QVERIFY(errFile.open(QIODevice::ReadOnly));
        // With its standard output gone, vk35ctl tells the account on the error stream with a
        // "vk35ctl: " prefix; 17 and 21 are the lengths of that prefix joined with "changed " and
        // with "not written ".
        const QStringList err = QString::fromUtf8(errFile.readAll()).split('\n', Qt::SkipEmptyParts);
        std::set<QString> changed;
        std::set<QString> notWritten;
        for (const QString& told : err) {
            if (told.startsWith("vk35ctl: changed "))
                changed.insert(told.mid(17).section(':', 0, 0));
            if (told.startsWith("vk35ctl: not written "))
                notWritten.insert(told.mid(21));
        }
        // The field of the first change, read from the pipe before it closed, must be among those
        // reported written.
        QVERIFY2(!notWritten.empty() && changed.count(hungUp.firstChange.mid(8).section(':', 0, 0)),
                 qPrintable(err.join('\n')));
        QCOMPARE(static_cast<int>(changed.size() + notWritten.size()), Differences);
        QVERIFY2(err.join('\n').contains(QStringLiteral("%1 written and read back, %2 not written")
                                             .arg(changed.size())
                                             .arg(notWritten.size())),
                 qPrintable(err.join('\n')));
        // The module holds exactly what the account says.
        QCOMPARE(FieldsThatDiffer(File("wanted.json"), line), notWritten);

        // Under nohup a hang-up is nobody's wish to stop: everything is written.
        QCOMPARE(RunCtl(QStringList{"apply", "COM1", File("before.json")} + line).exitCode, 0);
        // "trap '' HUP" makes the shell ignore the hang-up, and the ignored signal stays ignored
        // through exec, as under nohup; vk35ctl must then write everything and exit 0 although its
        // output is gone.
        const OutputGone nohup = StartWithOutputGone(apply, File("nohup.err"), "trap '' HUP");
        QVERIFY(nohup.pid > 0);
        QVERIFY(!nohup.firstChange.isEmpty());
        ::kill(nohup.pid, SIGHUP);
        QCOMPARE(ExitStatus(nohup.pid), 0);
        // Every field written: the module matches wanted.json.
        QVERIFY(RunCtl(QStringList{"diff", File("wanted.json"), "COM1"} + line).out.contains("no differences"));
    }

    void anUnusableSettingsFileIsReportedAndNoPortIsGuessed()
    {
        const struct {
            const char* name;
            // Builds an unusable entry at the settings file's path.
            std::function<void(const QString&)> make;
            const char* problem;
        } cases[] = {
            {"a folder", [](const QString& path) { QDir().mkpath(path); }, "it is not a regular file"},
            {"a FIFO", [](const QString& path) { ::mkfifo(path.toLocal8Bit().constData(), 0600); },
             "it is not a regular file"},
            {"a link to nothing", [](const QString& path) { QFile::link(path + ".moved", path); },
             "it is a symbolic link to"},
            {"a file of 100 MB",
             [](const QString& path) {
                 QFile file(path);
                 file.open(QIODevice::WriteOnly);
                 // Real content first, then resize stretches the file to 100 MB; its size alone
                 // must get it refused.
                 file.write("[Ports]\nCOM1=/dev/null\nCOM2=");
                 file.resize(100 * 1024 * 1024);
             },
             "it is larger than"},
        };
        for (const auto& c : cases) {
            // A fresh folder for each case, so each entry is made where nothing stood.
            QTemporaryDir home;
            // The path QSettings uses under XDG_CONFIG_HOME when organisation and application are
            // both vk35tool.
            const QString path = home.filePath("vk35tool/vk35tool.conf");
            QDir().mkpath(home.filePath("vk35tool"));
            c.make(path);
            // A command that opens a port and one that only lists mappings must both refuse with
            // exit 2 and print nothing on standard output.
            for (const QStringList& args : {QStringList{"read", "COM1"}, QStringList{"ports"}}) {
                const Finished run = RunCtl(args, EnvironmentWithConfigHome(home.path()));
                QVERIFY2(run.exitCode == 2, c.name);
                QVERIFY2(run.err.contains("the settings file " + path + " cannot be used: " + c.problem),
                         qPrintable(QString(c.name) + ": " + run.err));
                QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
            }
        }
    }

    void aPortsLineThatNamesNoDeviceIsRefusedByNameAndItsNumberGoesToNoOtherDevice()
    {
        Pty other;
        QVERIFY(other.IsValid());
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath("vk35tool")));
        QFile regular(home.filePath("notes.txt"));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        // "gone" links to "unplugged", which is never made, so the link leads nowhere.
        QVERIFY(QFile::link(home.filePath("unplugged"), home.filePath("gone")));
        // Each value is written as COM1's with the reason vk35ctl must give; COM2 always maps to
        // the working pty.
        const struct {
            const char* name;
            QString value;
            const char* why;
        } cases[] = {
            {"an empty line", "", "it names no device"},
            {"a blank line", "\"   \"", "it names no device"},
            {"a path to nothing", "/dev/ttyUSB-not-plugged", "No such file or directory"},
            {"a link to nothing", home.filePath("gone"), "No such file or directory"},
            {"a regular file", regular.fileName(), "it is not a device"},
            {"a folder", home.path(), "it is not a device"},
        };
        for (const auto& c : cases) {
            QFile conf(home.filePath("vk35tool/vk35tool.conf"));
            QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Truncate rewrites the whole file for each case.
            conf.write(QStringLiteral("[Ports]\nCOM1=%1\nCOM2=%2\n").arg(c.value, other.SlavePath()).toUtf8());
            conf.close();
            // The expected message uses the value as vk35ctl reads it, quotes removed and trimmed:
            // "\"   \"" gives "COM1= names no usable device: it names no device".
            const QString line = "COM1=" + QString(c.value).remove('"').trimmed() + " names no usable device: " + c.why;
            // read, scan and ports must all refuse with the line named, and COM1 must not appear
            // in their output, so its number goes to no other device.
            for (const QStringList& args :
                 {QStringList{"read", "COM1"}, QStringList{"scan", "--ports", "1"}, QStringList{"ports"}}) {
                const Finished run = RunCtl(args, EnvironmentWithConfigHome(home.path()));
                const QString what = QString(c.name) + ", " + args.join(' ') + ": " + run.err;
                QVERIFY2(run.exitCode == 2, qPrintable(what));
                QVERIFY2(run.err.contains(line), qPrintable(what));
                QVERIFY2(!run.out.contains("COM1"), qPrintable(run.out));
            }
            // The line refuses its own number only.
            const Finished ports = RunCtl({"ports"}, EnvironmentWithConfigHome(home.path()));
            // COM2 is still listed with its pty, tab-separated, so the refusal reaches COM1's line
            // only.
            QVERIFY2(ports.out.contains("COM2\t" + other.SlavePath()), qPrintable(ports.out));
        }
    }

    // vk35ctl reads the file as the window does: [ports] is "Ports", and a COM line above every
    // group is refused by name, its number given to no device.
    void theGroupIsReadInAnyCaseAndALineBeforeItRefused()
    {
        Pty mapped;
        Pty stray;
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath("vk35tool")));
        // The lower-case group is accepted with exit 0; a COM1 line before any group gives exit 2,
        // yet COM2 under the group is still listed.
        const struct {
            const char* name;
            QString file;
            int exitCode;
        } cases[] = {
            {"a lower-case group", "[ports]\nCOM2=" + mapped.SlavePath() + "\n", 0},
            {"a line before any group", "COM1=" + stray.SlavePath() + "\n[ports]\nCOM2=" + mapped.SlavePath() + "\n", 2},
        };
        for (const auto& c : cases) {
            QFile conf(home.filePath("vk35tool/vk35tool.conf"));
            QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
            conf.write(c.file.toUtf8());
            conf.close();
            const Finished ports = RunCtl({"ports"}, EnvironmentWithConfigHome(home.path()));
            QVERIFY2(ports.exitCode == c.exitCode, qPrintable(QString(c.name) + ": " + ports.err));
            QVERIFY2(ports.out.contains("COM2\t" + mapped.SlavePath()), qPrintable(ports.out));
            if (c.exitCode == 0)
                continue;
            // The number the stray line names is not handed to one of the system's ports.
            QVERIFY2(!ports.out.contains("COM1\t"), qPrintable(ports.out));
            QVERIFY2(ports.err.contains("COM1=" + stray.SlavePath()
                                        + " names no usable device: it stands outside the [Ports] group"),
                     qPrintable(ports.err));
        }
    }

    // A device server's URL is a mapping like a device path: listed, connected to rather than
    // opened as a file, and a malformed one refused by its line.
    void aPortMappedToADeviceServerIsListedAndConnectedToNotOpenedAsAFile()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath("vk35tool")));
        QFile conf(home.filePath("vk35tool/vk35tool.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // COM1 is a TCP address on the loopback at port 1, which the test expects to be refused;
        // COM2 uses a udp scheme that vk35ctl does not know.
        conf.write("[Ports]\nCOM1=rtuovertcp://127.0.0.1:1\nCOM2=udp://127.0.0.1:502\n");
        conf.close();
        const auto env = EnvironmentWithConfigHome(home.path());

        const Finished ports = RunCtl({"ports"}, env);
        QVERIFY2(ports.out.contains("COM1\trtuovertcp://127.0.0.1:1"), qPrintable(ports.out));
        const Finished read = RunCtl({"read", "COM1"}, env);
        // Exit 3 with the port and URL named; the absence of "No such file" shows the URL was not
        // opened as a path.
        QCOMPARE(read.exitCode, 3);
        QVERIFY2(read.err.contains("COM1 (rtuovertcp://127.0.0.1:1)") && read.err.contains("connection refused"),
                 qPrintable(read.err));
        QVERIFY2(!read.err.contains("No such file"), qPrintable(read.err));
        const Finished malformed = RunCtl({"read", "COM2"}, env);
        // Exit 2, as for other lines that name no usable device.
        QCOMPARE(malformed.exitCode, 2);
        QVERIFY2(malformed.err.contains("COM2=udp://127.0.0.1:502 has the unknown scheme"), qPrintable(malformed.err));
    }

    void watchWritesAFailedReadingAsARowAndGoesOn()
    {
        SimModule module({"--baud", "115200"});
        MapPort(1, module.Device());
        const QStringList line{"--baud", "115200"};
        QProcess watch;
        // 10 readings every 0.1 s, with up to 1000 failures allowed, so freezing the module cannot
        // end the watch early.
        StartCtl(watch, QStringList{"watch", "COM1", "--interval", "0.1", "--count", "10", "--max-failures", "1000",
                                    "--csv", File("glitch.csv")}
                            + line);
        // The header; the line after it must be a good reading taken before the module is frozen.
        NextLine(watch);
        QVERIFY(!NextLine(watch).contains("failed"));
        module.Signal(SIGSTOP);
        QString row;
        // Reads rows until the failure shows or the output ends; an empty row means watch ended or
        // was silent for GenerousMs.
        while (!(row = NextLine(watch)).isEmpty() && !row.contains("failed: no reply")) {
        }
        QVERIFY2(row.contains("failed: no reply"), "no failed reading was shown");
        // Resumed, the module answers again, so watch reaches its count and exits 0.
        module.Signal(SIGCONT);
        QVERIFY(watch.waitForFinished(GenerousMs));
        QVERIFY2(watch.exitCode() == 0, watch.readAllStandardError().constData());

        QFile csv(File("glitch.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        // A header and a row for each of the 10 readings, failed ones included.
        QCOMPARE(rows.size(), 11);
        QCOMPARE(rows[0], QStringLiteral("time,ch1_value,ch2_value,ch3_value,ch4_value,ch5_value,ch6_value,ch7_value,"
                                         "ch8_value,failure"));
        // A good row ends with an empty failure column.
        QVERIFY2(rows[1].endsWith(','), qPrintable(rows[1]));
        // A failed row: the time, eight empty values, then the failure text, perhaps in quotes.
        const QRegularExpression failedRow(QStringLiteral("[^,]+,,,,,,,,,\"?failed: no reply.*"));
        // indexOf above 1: the failed row is not the first data row.
        QVERIFY2(rows.indexOf(failedRow) > 1, qPrintable(rows.join('\n')));
        QVERIFY2(rows.last().endsWith(',') && !rows.last().contains("failed"), qPrintable(rows.last()));

        // The QProcess is reused now that the first run has ended. With --max-failures 3 and no
        // count, a frozen module ends the watch after three failures in a row, with exit 3.
        StartCtl(watch, QStringList{"watch", "COM1", "--interval", "0.05", "--max-failures", "3"} + line);
        NextLine(watch);
        QVERIFY(!NextLine(watch).contains("failed"));
        // The module stays frozen from here on, so the next run also meets a module that does not
        // answer.
        module.Signal(SIGSTOP);
        QVERIFY(watch.waitForFinished(GenerousMs));
        QCOMPARE(watch.exitCode(), 3);
        QVERIFY2(watch.readAllStandardError().contains("watch ended after 3 failed readings in a row"), "no reason");

        // A counted watch whose every reading failed logged nothing of the module.
        const Finished silent = RunCtl(QStringList{"watch", "COM1", "--interval", "0.05", "--count", "2"} + line);
        // The module is still frozen, so both readings fail: exit 3, with both failures on
        // standard output. SimModule's destructor resumes it with SIGCONT.
        QCOMPARE(silent.exitCode, 3);
        QVERIFY2(silent.err.contains("none of the 2 readings succeeded"), qPrintable(silent.err));
        QCOMPARE(silent.out.count("failed: no reply"), 2);
    }

    // An adapter pulled out and plugged in again: the device path goes and comes back, the
    // same module behind it or another.
    void watchReopenedGoesOnOnlyWithTheSameModule_data()
    {
        // comesBack is the value preset at 0x21 in the module that comes back, which the messages
        // give as its ID; an exitCode of -1 marks the case in which watch must keep running.
        QTest::addColumn<QString>("comesBack");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("the same module") << "4321" << -1;
        QTest::newRow("another module") << "999" << 3;
    }

    void watchReopenedGoesOnOnlyWithTheSameModule()
    {
        QFETCH(QString, comesBack);
        QFETCH(int, exitCode);
        const QString adapter = File("adapter");
        const QStringList line{"--baud", "115200"};
        // The simulator is given the adapter path, and COM1 maps to that path and not to a pty
        // name, so the path can go away and come back.
        auto module = std::make_unique<SimModule>(line + QStringList{"--link", adapter, "--preset", "0x21=4321"});
        MapPort(1, adapter);
        QProcess watch;
        // --reopen, with --max-failures 2.
        StartCtl(watch, QStringList{"watch", "COM1", "--interval", "0.05", "--max-failures", "2", "--reopen",
                                    "--csv", File("replug.csv")}
                            + line);
        NextLine(watch);
        QVERIFY(!NextLine(watch).contains("failed"));

        // Destroying the SimModule ends the simulator, taking the device behind the adapter path
        // away.
        module.reset();
        // Far more readings missed than --max-failures allows, and the watch still waits.
        for (int missed = 0; missed < 6; ++missed)
            QVERIFY2(NextLine(watch).contains("failed: "), "no failed row while the port was away");
        // Six failed rows, three times the allowed two, and watch still runs: with --reopen it
        // waits for the port.
        QCOMPARE(watch.state(), QProcess::Running);
        // A new simulator at the same path, with the same ID or another.
        module = std::make_unique<SimModule>(line + QStringList{"--link", adapter, "--preset", "0x21=" + comesBack});

        QString err;
        if (exitCode < 0) {
            QString row;
            // Skips failed rows until a good one shows.
            while (!(row = NextLine(watch)).isEmpty() && row.contains("failed: ")) {
            }
            QVERIFY2(!row.isEmpty() && !row.contains("failed"), "no reading after the port came back");
            // watch has no count, so it is stopped here.
            Stop(watch);
            err = QString::fromUtf8(watch.readAllStandardError());
            QVERIFY2(err.contains("the port is back, with the same module (ID 4321)"), qPrintable(err));
        } else {
            // With another module behind the port, watch ends by itself with exit 3 and names both
            // IDs.
            QVERIFY(watch.waitForFinished(GenerousMs));
            QCOMPARE(watch.exitCode(), exitCode);
            err = QString::fromUtf8(watch.readAllStandardError());
            QVERIFY2(err.contains("now leads to the module with ID 999, not to the watched one, ID 4321"), qPrintable(err));
        }
        QVERIFY2(err.contains("waiting for the same module to come back"), qPrintable(err));
        // The log's clock ran on: a row for each reading, the missed ones as failures.
        QFile csv(File("replug.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        // At least the six missed readings are logged as failures.
        QVERIFY2(rows.filter("failed: ").size() >= 6, qPrintable(rows.join('\n')));
        // `files` lasts past this data row, so removing the log keeps the next row's watch from
        // meeting this row's rows.
        QVERIFY(QFile::remove(File("replug.csv")));
    }

    void watchKeepsItsIntervalUnderACommaDecimalLocale()
    {
        const char* const german = "de_DE.UTF-8";
        // With nullptr, setlocale only queries; the German locale is set just to learn whether it
        // exists, and the previous one is then restored, so this process's own parsing is
        // unchanged.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        const bool available = std::setlocale(LC_ALL, german) != nullptr;
        std::setlocale(LC_ALL, previous.c_str());
        if (!available)
            QSKIP("the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)");

        SimModule module({"--baud", "115200"});
        MapPort(1, module.Device());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL for vk35ctl alone: there the comma is the decimal separator.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(german));
        const Finished watch = RunCtl({"watch", "COM1", "--baud", "115200", "--interval", "0.3", "--count", "3"},
                                      environment);
        QVERIFY2(watch.exitCode == 0, qPrintable(watch.err));
        const QStringList rows = watch.out.split('\n', Qt::SkipEmptyParts);
        // One header and three readings.
        QCOMPARE(rows.size(), 4);
        QDateTime previousTime;
        for (int i = 1; i < rows.size(); ++i) {
            // The time is the first space-separated field of each printed row.
            const QDateTime time = QDateTime::fromString(rows[i].section(' ', 0, 0), Qt::ISODateWithMs);
            QVERIFY2(time.isValid(), qPrintable(rows[i]));
            if (previousTime.isValid())
                QVERIFY2(previousTime.msecsTo(time) >= 250, qPrintable(rows.join('\n')));
            previousTime = time;
        }
        // The locale's own "0,3" is refused with exit 2: the interval takes a point only.
        QCOMPARE(RunCtl({"watch", "COM1", "--interval", "0,3"}, environment).exitCode, 2);
    }
};

// A main with a QCoreApplication and no GUI, running every private slot of CtlSimTest, each
// preceded by init.
QTEST_GUILESS_MAIN(CtlSimTest)
#include "CtlSimTest.moc"
