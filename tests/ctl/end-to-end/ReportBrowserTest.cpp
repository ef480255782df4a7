/*
 * Builds a folder of commissioning records, runs the tool's report command on it once, and has a
 * headless browser with no network load the resulting page and describe it as JSON. initTestCase
 * does the run and the browsing, and the other slots only read the shared report result and the
 * browser's description, so it must run first. Each slot checks one aspect: the exit code and the
 * errors, that the page is self-contained, the station summary, the trend graphs, the
 * configuration tables, and the folder size limits, which get their own runs.
 */
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/ctl/files/RecordFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

using namespace CtlProcess;

// Loads the report into a frame of its own and describes what the browser made of it, as
// base64 JSON in #result, for --dump-dom to hand back.
const char* const Probe = R"(<!DOCTYPE html><html><body><pre id="result"></pre>
<iframe id="page" src="report.html" style="width:1200px;height:900px"></iframe>
<script>
document.getElementById('page').addEventListener('load', function () {
  const doc = this.contentDocument;
  const text = e => e ? e.innerText.replace(/\s+/g, ' ').trim() : '';
  const rows = root => [...root.querySelectorAll('tr')].map(tr => {
    const svg = tr.querySelector('svg');
    const line = tr.querySelector('polyline');
    return {cells: [...tr.children].map(c => text(c)), links: [...tr.querySelectorAll('a')].map(a => a.getAttribute('href')),
            svgWidth: svg ? svg.getBoundingClientRect().width : 0,
            title: svg ? svg.querySelector('title').textContent : '',
            labels: svg ? [...svg.querySelectorAll('text')].map(t => t.textContent) : [],
            lineHeight: line ? line.getBBox().height : 0, points: line ? line.points.length : 0};
  });
  const refs = [];
  for (const e of doc.querySelectorAll('*'))
    for (const a of e.attributes)
      if (/^(src|srcset|href|xlink:href|action|data|poster|background|formaction)$/i.test(a.name)) refs.push(a.value);
  let printBreak = false;
  for (const sheet of doc.styleSheets)
    for (const rule of sheet.cssRules)
      if (rule.media && rule.media.mediaText === 'print')
        for (const inner of rule.cssRules)
          if (inner.selectorText === 'section.module' && inner.style.breakBefore === 'page') printBreak = true;
  const result = {
    scripts: doc.querySelectorAll('script').length,
    handlers: [...doc.querySelectorAll('*')].filter(e => [...e.attributes].some(a => /^on/i.test(a.name))).length,
    refs: refs,
    missingTargets: refs.filter(r => r.startsWith('#') && !doc.getElementById(r.slice(1))),
    styleUrls: [...doc.querySelectorAll('style')].filter(s => /url\(|@import/i.test(s.textContent)).length,
    resources: this.contentWindow.performance.getEntriesByType('resource').length,
    first: doc.body.firstElementChild.id,
    printBreak: printBreak,
    summary: rows(doc.getElementById('summary')),
    leftOut: [...doc.querySelectorAll('#summary li')].map(text),
    modules: [...doc.querySelectorAll('section.module')].map(s => ({
      id: s.id, heading: text(s.querySelector('h2')), text: text(s), rows: rows(s),
      svgs: s.querySelectorAll('svg').length, signature: !!s.querySelector('.signature')}))
  };
  document.getElementById('result').textContent = btoa(unescape(encodeURIComponent(JSON.stringify(result))));
});
</script></body></html>
)";

// The channel rows of a module's section, by channel: "CH1" first.
QJsonObject ChannelRow(const QJsonObject& module, int channel)
{
    // Rows are matched on their first cell's text; with no match an empty object comes back, so
    // the test's lookups then yield defaults (0 or an empty string) and the comparison fails.
    for (const QJsonValue& row : module["rows"].toArray())
        if (row["cells"].toArray().first().toString() == QStringLiteral("CH%1").arg(channel))
            return row.toObject();
    return {};
}

// Same search as ChannelRow over any list of rows, such as the summary's, by the exact text of the
// first cell.
QJsonObject RowStarting(const QJsonArray& rows, const QString& first)
{
    for (const QJsonValue& row : rows)
        if (row["cells"].toArray().first().toString() == first)
            return row.toObject();
    return {};
}

// Joins the row's cell texts with " | ", so a row reads as "PASS | time | …" and the tests can
// match adjacent cells with a single contains or endsWith.
QString Cells(const QJsonObject& row)
{
    return row["cells"].toVariant().toStringList().join(QStringLiteral(" | "));
}

}  // namespace

// The report as a browser shows it: headless Chromium from the system's packages, with no
// network, reads the page and the test asks its DOM.
class ReportBrowserTest : public QObject {
    Q_OBJECT

    QTemporaryDir files;
    // Folder holding the records and, after the report run, the page and the probe.
    QString records;
    QJsonObject shown;  // what the browser made of the page
    // The report run's exit code and output, kept for the slots that check the errors.
    Finished report;

    // Finds the section whose element id is "m" followed by the module ID, or an empty object when
    // the page has none.
    QJsonObject Module(int id) const
    {
        for (const QJsonValue& module : shown["modules"].toArray())
            if (module["id"].toString() == QStringLiteral("m%1").arg(id))
                return module.toObject();
        return {};
    }

    // What Chromium made of DIR/report.html, or why not.
    static QJsonObject Browse(const QString& dir, QString& why)
    {
        // Both tools are looked up on PATH; without either, the reason is returned and
        // initTestCase fails with it.
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (chromium.isEmpty() || unshare.isEmpty()) {
            why = QStringLiteral("chromium and unshare are needed (scripts/setup.sh installs them)");
            return {};
        }
        // The probe is written next to report.html because its frame loads the page by a relative
        // address.
        QFile probe(QDir(dir).filePath(QStringLiteral("probe.html")));
        // A write result below zero means failure; a short write is not separately detected.
        if (!probe.open(QIODevice::WriteOnly) || probe.write(Probe) < 0) {
            why = QStringLiteral("cannot write the probe");
            return {};
        }
        probe.close();
        // A fresh profile directory for each run, removed when Browse returns.
        QTemporaryDir profile;
        // Without the network; as root Chromium runs only without its sandbox, and a user's own
        // namespace makes anyone root.
        const QStringList args{::geteuid() == 0 ? QStringLiteral("-n") : QStringLiteral("-rn"),
                               chromium,
                               QStringLiteral("--headless"),
                               QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"),
                               QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--disable-component-update"),
                               QStringLiteral("--disable-sync"),
                               QStringLiteral("--no-first-run"),
                               QStringLiteral("--allow-file-access-from-files"),
                               QStringLiteral("--user-data-dir=") + profile.path(),
                               QStringLiteral("--dump-dom"),
                               QUrl::fromLocalFile(probe.fileName()).toString()};
        // --dump-dom prints the DOM after the page loads; the probe puts its base64 result in
        // #result before that.
        QProcess browser;
        browser.start(unshare, args);
        const Finished done = Wait(browser);
        // Only base64 characters are accepted between the tags, so an empty or unfilled #result
        // counts as a failure.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("<pre id=\"result\">([A-Za-z0-9+/=]+)</pre>")).match(done.out);
        if (done.exitCode != 0 || !match.hasMatch()) {
            // The reason keeps only the last 2000 characters of the browser's error output.
            why = QStringLiteral("chromium exit %1: %2").arg(done.exitCode).arg(done.err.right(2000));
            return {};
        }
        return QJsonDocument::fromJson(QByteArray::fromBase64(match.captured(1).toLatin1())).object();
    }

private slots:
    // Writes the records, runs the report once, and browses the page; every slot below relies on
    // the report and shown set here.
    void initTestCase()
    {
        records = files.filePath(QStringLiteral("records"));
        QVERIFY(QDir().mkpath(records));
        using RecordFixture::Module;
        using RecordFixture::ModuleRun;
        // Each module exercises one case: a stopped run with registers already written, a run
        // whose configuration could not be read back, a long run with a spike, and an operator
        // name holding markup and an external image.
        ModuleRun stopped = Module(400, "2026-12-14T05:00:00.000Z", 13, "STOPPED");
        stopped.written = QJsonArray{"CH1 upper_limit_tenths: 1000 -> 1250", "CH2 enable: 关闭 -> 开启"};
        ModuleRun unread = Module(500, "2026-12-14T06:00:00.000Z", 14, "FAIL");
        unread.configRead = false;
        unread.problems = QJsonArray{"the configuration could not be read back"};
        ModuleRun longRun = Module(600, "2026-12-14T07:00:00.000Z", 15, "PASS");
        // 5000 samples with a spike in the middle test how the trend thins long runs.
        longRun.samples = 5000;
        longRun.spikeAt = 2500;
        ModuleRun hostile = Module(700, "2026-12-14T08:00:00.000Z", 16, "PASS");
        hostile.operatorName = QStringLiteral("<script>alert(1)</script><img src=\"http://192.0.2.1/x.png\"/>");
        // Modules 100 and 200 claim the same station, and module 300 has a failed record followed
        // by a later pass.
        for (const ModuleRun& run : {Module(100, "2026-12-14T01:00:00.000Z", 11, "PASS"),
                                 Module(200, "2026-12-14T02:00:00.000Z", 11, "PASS"),
                                 Module(300, "2026-12-14T03:00:00.000Z", 12, "FAIL"),
                                 Module(300, "2026-12-14T04:00:00.000Z", 12, "PASS"), stopped, unread, longRun, hostile})
            QVERIFY(!RecordFixture::Write(records, run).isEmpty());
        QFile broken(QDir(records).filePath(QStringLiteral("broken.json")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The operator field holds bytes that are not valid UTF-8, so this record must be left out
        // and named in the output.
        broken.write("{\"format\": \"vk35ctl commissioning record 1\", \"operator\": \"\xc0\xaf\"}");
        broken.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // In POSIX TZ notation "XST-8" is eight hours east of UTC, so a record made at 04:00 UTC
        // is expected as 12:00:00 +08:00.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("XST-8"));
        report = RunCtl({QStringLiteral("report"), records}, environment);
        QString why;
        shown = Browse(records, why);
        QVERIFY2(!shown.isEmpty(), qPrintable(why));
    }

    // With only the records folder given, the page goes into that folder and its path goes to the
    // error output; exit code 1 reports the record that could not be read.
    void withoutOutputThePageGoesIntoTheFolderAndAnUnreadableRecordIsNamed()
    {
        QCOMPARE(report.exitCode, 1);
        const QString page = QDir(records).filePath(QStringLiteral("report.html"));
        QVERIFY2(report.err.contains(page), qPrintable(report.err));
        QVERIFY2(report.err.contains(QStringLiteral("broken.json: not UTF-8")), qPrintable(report.err));
        // The summary's list items are the records left out; broken.json must be the only one.
        const QStringList leftOut = shown["leftOut"].toVariant().toStringList();
        QCOMPARE(leftOut.size(), 1);
        QVERIFY2(leftOut[0].contains(QStringLiteral("broken.json: not UTF-8")), qPrintable(leftOut[0]));
    }

    // No scripts, event-handler attributes, style URLs or loaded resources, and only in-page links
    // that all have targets; the page thus shows the same with no network. The print rule must
    // start each module section on a new page.
    void thePageIsWholeSelfContainedAndPrintsAModuleAPage()
    {
        QCOMPARE(shown["scripts"].toInt(), 0);
        QCOMPARE(shown["handlers"].toInt(), 0);
        QCOMPARE(shown["styleUrls"].toInt(), 0);
        QCOMPARE(shown["resources"].toInt(), 0);
        for (const QJsonValue& ref : shown["refs"].toArray())
            QVERIFY2(ref.toString().startsWith(QLatin1Char('#')), qPrintable(ref.toString()));
        QVERIFY2(shown["missingTargets"].toArray().isEmpty(),
                 qPrintable(QJsonDocument(shown["missingTargets"].toArray()).toJson()));
        QCOMPARE(shown["first"].toString(), QStringLiteral("summary"));
        QVERIFY(shown["printBreak"].toBool());
        QStringList sections;
        for (const QJsonValue& module : shown["modules"].toArray()) {
            sections << module["id"].toString();
            QVERIFY2(module["signature"].toBool(), qPrintable(module["id"].toString()));
        }
        // Sections come in order of module ID, one per module even where a module has several
        // records.
        QCOMPARE(sections, (QStringList{"m100", "m200", "m300", "m400", "m500", "m600", "m700"}));
        // Each module's latest record heads its page, with its time in local time and the operator.
        QCOMPARE(Module(300)["heading"].toString(), QStringLiteral("ID 300 · station 12 · PASS"));
        QVERIFY2(Module(300)["text"].toString().contains(QStringLiteral("Commissioned 2026-12-14 12:00:00 +08:00 by 李工")),
                 qPrintable(Module(300)["text"].toString()));
        // The operator's markup must appear as visible text, which with zero scripts and zero
        // resources shows it was escaped, not run.
        QVERIFY(Module(700)["text"].toString().contains(QStringLiteral("<script>alert(1)</script>")));
    }

    // The summary has one row per station, listing the module serving it, and one row per module
    // linking to that module's section.
    void theSummaryTellsWhoServesWhichStationAndLinksEachModule()
    {
        const QJsonArray rows = shown["summary"].toArray();
        const QJsonObject eleven = RowStarting(rows, QStringLiteral("11"));
        // Modules 100 and 200 both passed at station 11; the later, 200, is the one listed, and
        // 100 is named as a conflict.
        QCOMPARE(eleven["cells"].toArray()[1].toString(), QStringLiteral("200"));
        QVERIFY2(Cells(eleven).contains(QStringLiteral("conflict: 100 passed here too")), qPrintable(Cells(eleven)));
        QVERIFY(RowStarting(rows, QStringLiteral("13")).isEmpty());  // a STOPPED module serves nowhere
        // One row per module, latest verdict first, then what came before.
        const QJsonObject module300 = RowStarting(rows, QStringLiteral("300"));
        QCOMPARE(module300["links"].toArray(), QJsonArray{"#m300"});
        // Module 300 shows its latest verdict with its local time first, and its earlier FAIL at
        // the end of the row.
        QVERIFY2(Cells(module300).contains(QStringLiteral("PASS | 2026-12-14 12:00:00 +08:00")), qPrintable(Cells(module300)));
        QVERIFY2(Cells(module300).endsWith(QStringLiteral("FAIL 2026-12-14 11:00:00 +08:00")), qPrintable(Cells(module300)));
        for (const int id : {100, 200, 400, 500, 600, 700})
            QCOMPARE(RowStarting(rows, QString::number(id))["links"].toArray(), QJsonArray{QStringLiteral("#m%1").arg(id)});
    }

    // Module 500 is left out here because its configuration was not read and it draws no trends.
    void everyEnabledChannelHasATrendScaledToItsSamples()
    {
        for (const int id : {100, 200, 300, 400, 600, 700}) {
            const QJsonObject module = Module(id);
            // Seven graphs for seven enabled channels; CH8 is disabled and has none, so its graph
            // width is 0.
            QCOMPARE(module["svgs"].toInt(), 7);
            for (int ch = 1; ch <= 7; ++ch)
                QVERIFY2(ChannelRow(module, ch)["svgWidth"].toDouble() > 100, qPrintable(QStringLiteral("%1 CH%2").arg(id).arg(ch)));
            const QJsonObject disabled = ChannelRow(module, 8);
            QCOMPARE(disabled["cells"].toArray()[1].toString(), QStringLiteral("DISABLED"));
            QCOMPARE(disabled["svgWidth"].toDouble(), 0.0);
        }
        // A few tenths of noise on a 0..100 channel fill most of the trend's height.
        QVERIFY2(ChannelRow(Module(100), 1)["lineHeight"].toDouble() > 30,
                 qPrintable(Cells(ChannelRow(Module(100), 1))));
        const QJsonObject thinned = ChannelRow(Module(600), 1);
        QVERIFY2(thinned["title"].toString().contains(QStringLiteral("5000 samples")), qPrintable(thinned["title"].toString()));
        // 5000 samples are drawn with more than 50 and at most 300 points.
        QVERIFY(thinned["points"].toInt() > 50 && thinned["points"].toInt() <= 300);
        // The one spike survives the thinning: it is the highest value drawn.
        QCOMPARE(thinned["labels"].toArray().first().toString(), QStringLiteral("95.0"));
    }

    void configurationIsShownAsTheWindowShowsItOrAsNotRead()
    {
        // Configuration rows start with the bare channel number, unlike the "CHn" trend rows.
        const QJsonObject config = RowStarting(Module(100)["rows"].toArray(), QStringLiteral("1"));
        QCOMPARE(config["cells"].toArray().toVariantList().mid(1),
                 (QVariantList{"4~20mA", "开启", "0", "100", "-0.5"}));
        const QJsonObject unread = Module(500);
        QCOMPARE(unread["svgs"].toInt(), 0);
        QVERIFY2(unread["text"].toString().contains(QStringLiteral("Configuration read back not read")),
                 qPrintable(unread["text"].toString()));
        for (int ch = 1; ch <= 8; ++ch)
            QCOMPARE(ChannelRow(unread, ch)["cells"].toArray()[1].toString(), QStringLiteral("not read"));
        const QString stopped = Module(400)["text"].toString();
        // The written register's raw tenths are shown in the window's units: 1000 and 1250 become
        // 100 and 125, under the name "upper limit".
        QVERIFY2(stopped.contains(QStringLiteral("Registers written before the stop CH1 upper limit: 100 -> 125 "
                                                 "CH2 enable: 关闭 -> 开启")),
                 qPrintable(stopped));
    }

    // Each case goes over one limit: 20001 empty records break the count, and 65 records of 8 MiB
    // make 520 MiB, over the 512 MiB allowed. Exit code 2 and an unchanged report.html show the
    // run stops before writing.
    void aFolderBeyondTheLimitsIsRefusedAndTheOldPageStands()
    {
        const struct {
            int files;
            qint64 size;
            const char* figures;
        } cases[] = {
            {20001, 0, "holds 20001 records, 0 KiB in all"},
            {65, 8 * 1024 * 1024, "holds 65 records, 520 MiB in all"},
        };
        for (const auto& c : cases) {
            QTemporaryDir dir;
            for (int i = 0; i < c.files; ++i) {
                QFile file(dir.filePath(QStringLiteral("vk35-%1.json").arg(i)));
                QVERIFY(file.open(QIODevice::WriteOnly));
                // resize on a new file extends it without writing data, so the size counts against
                // the limit while using little disk.
                QVERIFY(file.resize(c.size));  // sparse: the limit counts bytes, not disk
            }
            QFile old(dir.filePath(QStringLiteral("report.html")));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old page");
            old.close();
            const Finished refused = RunCtl({QStringLiteral("report"), dir.path()});
            QCOMPARE(refused.exitCode, 2);
            QVERIFY2(refused.err.contains(QString::fromLatin1(c.figures))
                         && refused.err.contains(QStringLiteral("at most 20000 records and 512 MiB")),
                     qPrintable(refused.err));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("the old page"));
        }
    }
};

QTEST_GUILESS_MAIN(ReportBrowserTest)
#include "ReportBrowserTest.moc"
