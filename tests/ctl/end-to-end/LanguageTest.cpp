/*
 * Runs vk35ctl under chosen locale environments and checks two things: text for people follows the
 * locale's language and character set, and JSON, CSV logs and other script output match a run
 * under C.UTF-8. initTestCase fills two record folders, one of which also holds a truncated JSON
 * file. In each row, WithFiles turns placeholders into those folders and a log path for each
 * locale, and Locale builds the environment. RunCtl gives decoded output, while RunRaw keeps the
 * raw bytes that the GB18030 comparison needs. The simulator is started only for rows that give it
 * options, and COM9 always names a folder.
 */
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <iconv.h>

#include <cerrno>
#include <clocale>
#include <cstring>

using namespace CtlProcess;

// vk35ctl under a Chinese locale: what a person reads is Chinese, what a script reads is the
// English run's bytes.
class LanguageTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    // Holds a copy of EARLIER_RECORD; report writes its report.html here, and the "page" rows read
    // it.
    QTemporaryDir records;
    QTemporaryDir damaged;  // a record and a file that was one
    // One CSV per locale name, so a Chinese run's log and its C.UTF-8 counterpart in the "log" row
    // do not overwrite each other.
    QTemporaryDir logs;

    // LANGUAGE, LC_ALL and LC_MESSAGES all take precedence over LANG when messages pick a
    // language. They are removed so that LANG alone decides.
    static QProcessEnvironment Locale(const QString& lang)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), lang);
        return environment;
    }

    // RECORDS names the folder of records, DAMAGED one that also holds a file that is no record,
    // LOG a file of this locale's own.
    QStringList WithFiles(QStringList args, const QString& lang) const
    {
        // replaceInStrings replaces parts of strings, so for example "DAMAGED/no/log.csv" becomes
        // a path under the damaged folder whose "no" folder does not exist.
        args.replaceInStrings(QStringLiteral("RECORDS"), records.path());
        args.replaceInStrings(QStringLiteral("DAMAGED"), damaged.path());
        args.replaceInStrings(QStringLiteral("LOG"), LogPath(lang));
        return args;
    }

    // For example, "zh_CN.UTF-8" gives zh_CN.UTF-8.csv and "C.UTF-8" gives C.UTF-8.csv.
    QString LogPath(const QString& lang) const { return logs.filePath(lang + QStringLiteral(".csv")); }

    struct RawRun {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // vk35ctl's bytes as it wrote them, in whatever character set.
    static RawRun RunRaw(const QStringList& args, const QProcessEnvironment& environment)
    {
        // Unlike RunCtl, this returns the bytes undecoded, which the GB18030 comparison needs.
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VK35CTL_PATH), args);
        // Closing standard input means a run that tries to read from it sees end of input instead
        // of waiting.
        process.closeWriteChannel();
        // A run that outlasts the wait is killed and waited on again. It then ends abnormally, and
        // the exit code becomes -1.
        if (!process.waitForFinished(GenerousMs))
            process.kill();
        process.waitForFinished(GenerousMs);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // UTF-8 text in GB18030, by the C library's converter; empty when it cannot convert.
    static QByteArray Gb18030(QByteArray utf8)
    {
        // iconv_open reports failure by returning (iconv_t)-1, and Gb18030 then returns an empty
        // array.
        const iconv_t convert = ::iconv_open("GB18030", "UTF-8");
        if (convert == reinterpret_cast<iconv_t>(-1))
            return {};
        // Twice the input is enough. A 1-byte UTF-8 character stays 1 byte, a 3-byte one becomes 2
        // or 4, a 4-byte one becomes 4, and a 2-byte one becomes at most 4.
        QByteArray converted(utf8.size() * 2, '\0');
        char* in = utf8.data();
        char* out = converted.data();
        std::size_t inLeft = static_cast<std::size_t>(utf8.size());
        std::size_t outLeft = static_cast<std::size_t>(converted.size());
        // iconv returns (size_t)-1 when it stops early, for example on invalid input or a full
        // buffer, and `whole` is then false.
        const bool whole = ::iconv(convert, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
        ::iconv_close(convert);
        // `out` has moved past the bytes written, so the difference is the converted length.
        converted.truncate(out - converted.data());
        return whole ? converted : QByteArray();
    }

    static bool LocaleMade(const char* name)
    {
        // newlocale returns a null locale_t when the locale is not installed. The locale is freed
        // straight away because only its existence matters.
        const locale_t made = ::newlocale(LC_CTYPE_MASK, name, locale_t{});
        if (made)
            ::freelocale(made);
        return made != locale_t{};
    }

    // The log's bytes but for the time each reading was asked, which no two runs share.
    static QByteArray Untimed(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The first comma's column is dropped, and a line with no comma is kept whole because
        // indexOf gives -1 and mid(0) keeps everything. For example, "T,a,b" becomes "a,b".
        QByteArray untimed;
        for (const QByteArray& line : file.readAll().split('\n'))
            untimed += line.mid(line.indexOf(',') + 1) + '\n';
        return untimed;
    }

    // What the C library says of `error` under `locale`: in Chinese where its translations are
    // installed, else in English.
    static QString SystemWords(int error, const QString& locale)
    {
        // Translations are installed or not depending on the machine, so the expected text is read
        // from the same C library at data time rather than written out.
        const locale_t loaded = ::newlocale(LC_ALL_MASK, locale.toLatin1().constData(), locale_t{});
        const QString words = QString::fromUtf8(loaded ? ::strerror_l(error, loaded) : std::strerror(error));
        if (loaded)
            ::freelocale(loaded);
        return words;
    }

    // Where the second column of each line starts on the screen; -1 for a line of one column.
    static QList<int> SecondColumns(const QString& table)
    {
        // For example, "通道  1" has its gap at 2 and the next text at 4; the two ideographs count 2
        // columns each and the two spaces 1 each, so it gives 6.
        QList<int> starts;
        for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype gap = line.indexOf(QStringLiteral("  "));
            const qsizetype next = gap < 0 ? -1 : line.indexOf(QRegularExpression(QStringLiteral("\\S")), gap);
            int columns = 0;
            for (const QChar c : line.left(next))
                columns += c.unicode() >= 0x2E80 ? 2 : 1;
            starts << (next < 0 ? -1 : columns);
        }
        return starts;
    }

private slots:
    void initTestCase()
    {
        // Both folders get the earlier record, so a report over DAMAGED still has a real record
        // alongside the broken file.
        for (const QTemporaryDir* dir : {&records, &damaged})
            QVERIFY(QFile::copy(QStringLiteral(EARLIER_RECORD),
                                QDir(dir->path()).filePath(QFileInfo(QStringLiteral(EARLIER_RECORD)).fileName())));
        QFile cut(QDir(damaged.path()).filePath(QStringLiteral("cut.json")));
        // A record cut off in the middle of a string, which the "a file left out" row expects to
        // be reported as not being JSON.
        QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write("{\"format\": \"vk35ctl comm") > 0);
    }

    // Runs before every row, so settings stored by one row's run do not carry into the next.
    void init() { QSettings(QStringLiteral("vk35tool"), QStringLiteral("vk35tool")).clear(); }

    // "err", "out" or "page" holds the text; "same" runs again under C.UTF-8 and expects the
    // same standard output; "aligned" expects the table's second column to start at one place;
    // "log" expects the text on the screen and the --csv file as a run under C.UTF-8 writes it.
    void speaksTheLocalesLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("says");

        // Most rows run under this locale; the rest name theirs to test fallback or an override.
        const QString zh = QStringLiteral("zh_CN.UTF-8");
        QTest::newRow("refusal") << zh << QStringList() << QStringList{"read", "COM1", "--stop", "3"} << 2 << "err"
                                 << "vk35ctl: --stop 只能是 1 或 2\n请参阅 vk35ctl --help。\n";
        QTest::newRow("help line") << zh << QStringList() << QStringList{"doctor", "--help"} << 0 << "out"
                                   << "  --reads N  健康检查的读数次数 (默认 50)\n";
        QTest::newRow("zh_TW falls back to zh_CN")
            << "zh_TW.UTF-8" << QStringList() << QStringList{"--help"} << 0 << "out" << "  scan                      同时在多个通迅口上查找模块\n";
        QTest::newRow("--lang en over the locale") << zh << QStringList() << QStringList{"read", "COM1", "--stop", "3", "--lang", "en"}
                                                   << 2 << "err" << "vk35ctl: --stop takes 1 or 2\n";
        QTest::newRow("--lang zh_CN over C") << "C.UTF-8" << QStringList() << QStringList{"--lang", "zh_CN", "frobnicate"}
                                             << 2 << "err" << "vk35ctl: 未知命令 frobnicate\n";
        QTest::newRow("doctor hint") << zh << QStringList{"--address", "7"} << QStringList{"doctor", "COM1", "--reads", "4"}
                                     << 1 << "out"
                                     << "   -> 请用 --address 7 (总线上只有一个模块时，站地址 0 不论其地址都能访问到它)\n";
        QTest::newRow("report heading") << zh << QStringList() << QStringList{"report", "RECORDS"} << 0 << "page"
                                        << "lang=\"zh-CN\"><head><meta charset=\"utf-8\"/><title>VK35 调试报告</title>";
        QTest::newRow("report verdict") << zh << QStringList() << QStringList{"report", "RECORDS"} << 0 << "page"
                                        << "<span class=\"FAIL\">不合格</span>";
        QTest::newRow("report in English") << "C.UTF-8" << QStringList() << QStringList{"report", "RECORDS"} << 0 << "page"
                                           << "lang=\"en\"><head><meta charset=\"utf-8\"/><title>VK35 commissioning report</title>";
        QTest::newRow("read --json") << zh << QStringList{"--input", "CH3=open"} << QStringList{"read", "COM1", "config", "--json"}
                                     << 0 << "same" << "";
        QTest::newRow("report --json") << zh << QStringList() << QStringList{"report", "RECORDS", "--json"} << 0 << "same" << "";
        QTest::newRow("report --json, a file left out") << zh << QStringList() << QStringList{"report", "DAMAGED", "--json"}
                                                        << 1 << "same" << "";
        QTest::newRow("a file left out") << zh << QStringList() << QStringList{"report", "DAMAGED", "--json"} << 1 << "err"
                                         << "/cut.json: 不是 JSON (";
        // The system's own words follow the locale; an English run keeps them English.
        QTest::newRow("system's words") << zh << QStringList{"--input", "CH3=open"}
                                        << QStringList{"watch", "COM1", "--count", "1", "--csv", "DAMAGED/no/log.csv"} << 2
                                        << "err" << "/no/log.csv: " + SystemWords(ENOENT, zh) + "\n";
        QTest::newRow("system's words in English")
            << zh << QStringList{"--input", "CH3=open"}
            << QStringList{"watch", "COM1", "--count", "1", "--csv", "DAMAGED/no/log.csv", "--lang", "en"} << 2 << "err"
            << "/no/log.csv: No such file or directory\n";
        QTest::newRow("doctor --json findings") << zh << QStringList{"--input", "CH3=open"}
                                                << QStringList{"doctor", "COM1", "--reads", "4", "--json"} << 1 << "same"
                                                << "findings";
        QTest::newRow("table with Chinese cells") << zh << QStringList{"--input", "CH3=open", "--input", "CH6=over"}
                                                  << QStringList{"read", "COM1"} << 0 << "aligned" << "错误";
        QTest::newRow("line error") << zh << QStringList{"--address", "7"} << QStringList{"read", "COM1", "--address", "9"}
                                    << 3 << "err" << "9600 8 N 1，站地址 9 没有应答功能码 03";
        // COM9 is mapped to the damaged folder in the test body, and a "Ports" line naming a
        // folder is refused.
        QTest::newRow("a Ports line refused") << zh << QStringList() << QStringList{"read", "COM9"} << 2 << "err"
                                              << " 没有指明可用的设备: 它不是设备；在修正该行之前不使用 COM9\n";
        QTest::newRow("device server's URL refused") << zh << QStringList() << QStringList{"read", "rtuovertcp://127.0.0.1"}
                                                     << 2 << "err" << "rtuovertcp://127.0.0.1 未指明端口";
        QTest::newRow("watch failure on the screen, English in its log")
            << zh << QStringList{"--address", "7"}
            << QStringList{"watch", "COM1", "--address", "9", "--count", "2", "--max-failures", "2", "--csv", "LOG"}
            << 3 << "log" << "失败: ";
    }

    void speaksTheLocalesLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, where);
        QFETCH(QString, says);

        // Held until the function returns, so the module lives through the run and any second run
        // that follows.
        std::unique_ptr<SimModule> sim;
        if (!simArgs.isEmpty()) {
            sim = std::make_unique<SimModule>(simArgs);
            MapPort(1, sim->Device());
        }
        // COM9 names a folder, which no "Ports" line may.
        MapPort(9, damaged.path());
        // Each row's placeholders are filled in for its own locale, so a log row's file is named
        // after that locale.
        const Finished run = RunCtl(WithFiles(args, lang), Locale(lang));
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        if (where == QStringLiteral("err")) {
            QVERIFY2(run.err.contains(says), qPrintable(run.err));
        } else if (where == QStringLiteral("out")) {
            QVERIFY2(run.out.contains(says), qPrintable(run.out));
        } else if (where == QStringLiteral("page")) {
            // Every "page" row reports on RECORDS, so the page is read from that folder.
            QFile page(QDir(records.path()).filePath(QStringLiteral("report.html")));
            QVERIFY(page.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(page.readAll());
            QVERIFY2(html.contains(says), qPrintable(html.left(400)));
        } else if (where == QStringLiteral("same")) {
            // The English run uses the same arguments, folders included, so any difference in
            // standard output can only come from the locale.
            const Finished english = RunCtl(WithFiles(args, lang), Locale(QStringLiteral("C.UTF-8")));
            QCOMPARE(english.exitCode, exitCode);
            if (says.isEmpty()) {
                QCOMPARE(run.out, english.out);
            } else {
                // Doctor's timings differ from run to run; its findings may not.
                const auto part = [&](const QString& json) {
                    return QJsonDocument::fromJson(json.toUtf8()).object()[says].toArray();
                };
                // Without this, two empty arrays would compare equal and the row would pass
                // without findings.
                QVERIFY(!part(run.out).isEmpty());
                QCOMPARE(part(run.out), part(english.out));
            }
        } else if (where == QStringLiteral("log")) {
            QVERIFY2(run.out.contains(says), qPrintable(run.out));
            const QString c = QStringLiteral("C.UTF-8");
            // This run writes C.UTF-8.csv, so the Chinese run's log is left in place for the
            // comparison below.
            const Finished english = RunCtl(WithFiles(args, c), Locale(c));
            QCOMPARE(english.exitCode, exitCode);
            QVERIFY2(!english.out.contains(says), qPrintable(english.out));
            const QByteArray log = Untimed(LogPath(lang));
            // The English phrase must be present even in the Chinese run's log, which shows the
            // log is not translated.
            QVERIFY2(log.contains("no reply to function 03"), log.constData());
            QCOMPARE(log, Untimed(LogPath(c)));
        } else {
            QVERIFY2(run.out.contains(says) && run.out.contains(QStringLiteral("通道")), qPrintable(run.out));
            const QList<int> starts = SecondColumns(run.out);
            // At least nine lines, one more than the simulator's eight channels, so the whole
            // table is checked and not just a few lines.
            QVERIFY2(starts.size() > 8, qPrintable(run.out));
            // A line with no double space gives -1 and fails this check as well.
            for (const int start : starts)
                QVERIFY2(start == starts.front(), qPrintable(run.out));
        }
    }

    // Under a locale whose character set is GB18030 a person reads the Chinese run's text in
    // that set, byte for byte; what a script reads is the UTF-8 run's, unchanged.
    void writesInTheTerminalsCharacterSet_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("onStandardError");
        // False for script output, whose bytes must stay UTF-8 under either locale.
        QTest::addColumn<bool>("converted");

        QTest::newRow("a refusal") << QStringList{"read", "COM1", "--stop", "3"} << true << true;
        QTest::newRow("help") << QStringList{"doctor", "--help"} << false << true;
        QTest::newRow("a table") << QStringList{"read", "COM1", "config"} << false << true;
        QTest::newRow("a line's failure") << QStringList{"read", "COM1", "--address", "9"} << true << true;
        QTest::newRow("read --json") << QStringList{"read", "COM1", "--json"} << false << false;
        QTest::newRow("read --csv") << QStringList{"read", "COM1", "--csv"} << false << false;
    }

    void writesInTheTerminalsCharacterSet()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, onStandardError);
        QFETCH(bool, converted);
        // Without the GB18030 locale installed, vk35ctl could not be asked for that character set,
        // so the test is skipped rather than failed.
        if (!LocaleMade("zh_CN.GB18030"))
            QSKIP("the zh_CN.GB18030 locale is not made here (scripts/setup.sh makes it)");

        // Every channel fixed, so that two runs read the same values.
        SimModule sim({"--input", "CH1=0.5", "--input", "CH2=0.1", "--input", "CH3=open", "--input", "CH4=0.2",
                       "--input", "CH5=0.3", "--input", "CH6=over", "--input", "CH7=0.4", "--input", "CH8=0.9"});
        MapPort(1, sim.Device());
        const RawRun gb18030 = RunRaw(args, Locale(QStringLiteral("zh_CN.GB18030")));
        const RawRun utf8 = RunRaw(args, Locale(QStringLiteral("zh_CN.UTF-8")));
        QCOMPARE(gb18030.exitCode, utf8.exitCode);
        const QByteArray& said = onStandardError ? gb18030.err : gb18030.out;
        const QByteArray& saidInUtf8 = onStandardError ? utf8.err : utf8.out;
        // Chinese is there to be converted, or to be left alone.
        QVERIFY2(QString::fromUtf8(saidInUtf8).contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
                 saidInUtf8.constData());
        if (converted) {
            QCOMPARE(said, Gb18030(saidInUtf8));
            // Gb18030 returns an empty array on failure, and Chinese text always changes bytes, so
            // equal arrays would mean nothing was converted.
            QVERIFY(said != saidInUtf8);
        } else {
            QCOMPARE(said, saidInUtf8);
        }
    }

    // A language the list names that vk35ctl does not speak, known to Qt or not, is passed over.
    void passesOverALanguageItDoesNotSpeak_data()
    {
        QTest::addColumn<QString>("languages");
        QTest::addColumn<QString>("says");
        // French is skipped and Chinese chosen; "xx" is not known to Qt at all. In the third row,
        // English comes before zh_CN in the list and wins.
        QTest::newRow("fr:zh_CN") << "fr:zh_CN" << "未知命令 frobnicate";
        QTest::newRow("xx:zh_CN") << "xx:zh_CN" << "未知命令 frobnicate";
        QTest::newRow("xx:en:zh_CN") << "xx:en:zh_CN" << "unknown command frobnicate";
    }

    void passesOverALanguageItDoesNotSpeak()
    {
        QFETCH(QString, languages);
        QFETCH(QString, says);
        // Under C the locale itself names no language: the list alone chooses.
        QProcessEnvironment environment = Locale(QStringLiteral("C.UTF-8"));
        // Locale has just removed LANGUAGE, so the row's list is the only one the run sees.
        environment.insert(QStringLiteral("LANGUAGE"), languages);
        const Finished run = RunCtl({"frobnicate"}, environment);
        // 2 is the exit status the "refusal" row also expects for an unknown command line.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(LanguageTest)
#include "LanguageTest.moc"
