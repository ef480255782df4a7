#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

namespace {

using namespace CtlProcess;

// Channels held where their values do not drift, so two modules read alike.
const QStringList Steady{"--input", "CH1=0.25", "--input", "CH2=0.5",  "--input", "CH3=0.75", "--input", "CH4=0",
                         "--input", "CH5=1",    "--input", "CH6=0.1",  "--input", "CH7=open", "--input", "CH8=over"};

// The echo is the point here, not the rate: the fastest the module and vk35ctl share.
const QStringList Line{"--baud", "115200"};

// What a run says that two modules of different IDs, or one line that echoes and one that
// does not, may say differently: the module's random ID, the device behind the port, the
// time and the echo count.
QJsonValue WithoutNoise(const QJsonValue& value)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(WithoutNoise(item));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out;
    const QJsonObject in = value.toObject();
    for (auto it = in.begin(); it != in.end(); ++it) {
        static const QStringList varies{"id",      "device", "time",   "saved", "started", "finished",
                                        "duration_ms", "echoes", "file", "record",  "seconds"};
        if (!varies.contains(it.key()))
            out[it.key()] = WithoutNoise(it.value());
    }
    return out;
}

// What a command printed for a script, or its text for a person with the device and the ID
// left out.
QJsonValue Printed(QString text, const QString& device, const QString& id)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isArray())
        return WithoutNoise(document.array());
    if (document.isObject())
        return WithoutNoise(document.object());
    text.replace(device, "DEVICE");
    if (!id.isEmpty())
        text.replace(id, "ID");
    return text;
}

// A CSV log's rows less their first column, the time.
QStringList RowsWithoutTime(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QStringList rows;
    for (const QByteArray& line : file.readAll().split('\n'))
        rows.append(QString::fromUtf8(line.mid(line.indexOf(',') + 1)));
    return rows;
}

}  // namespace

// Every command behind an RS-485 adapter that hands each request back, against the same
// module behind one that does not: the same values, the same exit statuses, the same files.
class EchoingAdapterTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    QTemporaryDir files;

    struct Run {
        QString name;
        Finished finished;
        QJsonValue json;  // the output or file a script reads, less what may differ
    };

    QString File(const QString& line, const QString& name) const { return files.filePath(line + "-" + name); }

    // The same commands on a module behind COM1, each with its exit status and what it wrote.
    QList<Run> Commands(const QString& line, const QString& device)
    {
        const QString saved = File(line, "saved.json");
        const QString changed = File(line, "changed.json");
        const QString records = File(line, "records");
        QDir().mkpath(records);
        QList<Run> runs;
        QString id;
        auto run = [&](const QString& name, const QStringList& args, const QString& file = {}) {
            const Finished finished = RunCtl(args);
            QJsonValue json = Printed(finished.out, device, id);
            if (file.endsWith(".json"))
                json = WithoutNoise(ReadJson(file));
            if (file.endsWith(".csv"))
                json = QJsonArray::fromStringList(RowsWithoutTime(file));
            runs.append({name, finished, json});
        };
        run("read all", QStringList{"read", "COM1", "all", "--json"} + Line);
        run("save", QStringList{"save", "COM1", "-o", saved} + Line, saved);
        QJsonObject config = ReadJson(saved);
        id = config["id"].toVariant().toString();
        config["sensor_type"] = "K";
        WriteJson(changed, WithChannel(WithChannel(config, 2, "upper_limit_tenths", 125), 4, "enable", "关闭"));
        run("diff before", QStringList{"diff", changed, "COM1"} + Line);
        run("apply", QStringList{"apply", "COM1", changed} + Line);
        run("diff after", QStringList{"diff", changed, "COM1"} + Line);
        const QString log = File(line, "watch.csv");
        run("watch", QStringList{"watch", "COM1", "--count", "2", "--interval", "0.2", "--csv", log} + Line, log);
        run("scan", {"scan", "--ports", "1", "--rates", "115200", "--json"});
        run("commission", {"commission", "COM1", saved, "--records", records, "--samples", "3", "--json"});
        return runs;
    }

private slots:
    void everyCommandGivesTheSameBehindAnAdapterThatEchoes()
    {
        QList<Run> plain;
        QList<Run> echoed;
        {
            SimModule module(Line + Steady);
            MapPort(1, module.Device());
            plain = Commands("plain", module.Device());
        }
        {
            SimModule module(Line + QStringList{"--echo"} + Steady);
            MapPort(1, module.Device());
            echoed = Commands("echoed", module.Device());
        }
        QCOMPARE(echoed.size(), plain.size());
        for (int i = 0; i < plain.size(); ++i) {
            const QString context = plain[i].name + ": " + echoed[i].finished.out + echoed[i].finished.err;
            QVERIFY2(echoed[i].finished.exitCode == plain[i].finished.exitCode, qPrintable(context));
            QVERIFY2(echoed[i].json == plain[i].json, qPrintable(context));
        }
        // The runs did something: a read that brings nothing on both lines would pass the above.
        QCOMPARE(plain[0].finished.exitCode, 0);
        QVERIFY(plain[0].json.toObject().contains("values"));
        QCOMPARE(plain[3].finished.exitCode, 0);
        QCOMPARE(plain[4].finished.exitCode, 0);
        // The echoing line's record counts its echoes; the other's holds none.
        for (const auto& [line, echoes] : {std::pair{QStringLiteral("plain"), false}, {QStringLiteral("echoed"), true}}) {
            const QStringList records = QDir(File(line, "records")).entryList({"vk35-*.json"});
            QCOMPARE(records.size(), 1);
            const QJsonObject record = ReadJson(File(line, "records") + "/" + records[0]);
            QCOMPARE(record["echoes"].toInt() > 0, echoes);
        }
    }

    void doctorNamesTheEchoAndFindsTheLineHealthy()
    {
        SimModule module({"--baud", "9600", "--echo"});
        MapPort(1, module.Device());
        // On a busy machine a late echo and reply must still fall inside the exchange.
        const Finished doctor = RunCtl({"doctor", "COM1", "--reads", "10", "--json", "--timeout-margin", "1000"});
        QVERIFY2(doctor.exitCode == 0, qPrintable(doctor.out + doctor.err));
        const QJsonObject report = QJsonDocument::fromJson(doctor.out.toUtf8()).object();
        QCOMPARE(report["health"].toObject()["echoed"].toInt(), 10);
        const QJsonArray findings = report["findings"].toArray();
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings[0].toObject()["id"].toString(), QStringLiteral("echo"));
        QVERIFY(findings[0].toObject()["information"].toBool());
    }
};

QTEST_GUILESS_MAIN(EchoingAdapterTest)
#include "EchoingAdapterTest.moc"
