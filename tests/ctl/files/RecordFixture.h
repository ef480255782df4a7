#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cmath>

// Commissioning records as vk35ctl writes them, made to order for the report's tests and
// benchmarks.
namespace RecordFixture {

struct ModuleRun {
    int id = 4711;
    QString time = QStringLiteral("2026-12-14T01:00:00.000Z");
    int station = 11;
    QString result = QStringLiteral("PASS");
    QString operatorName = QStringLiteral("李工");
    int samples = 10;
    bool configRead = true;        // false: the configuration could not be read back
    int disabledChannel = 8;       // 1 to 8, or 0 for none
    int spikeAt = -1;              // a sample far above the others, or none
    QJsonArray written;            // as the record lists what was written
    QJsonArray problems;
};

inline ModuleRun Module(int id, const QString& time, int station, const QString& result)
{
    ModuleRun run;
    run.id = id;
    run.time = time;
    run.station = station;
    run.result = result;
    return run;
}

// A value near 50.0 that wanders by a few tenths, the same for the same sample.
inline double Sample(int channel, int i)
{
    return std::round((50.0 + channel + 0.3 * std::sin(i * 0.7 + channel)) * 10) / 10;
}

inline QJsonObject Record(const ModuleRun& run)
{
    QJsonArray configChannels;
    QJsonArray channels;
    QJsonArray failed;
    for (int ch = 1; ch <= 8; ++ch) {
        const bool enabled = ch != run.disabledChannel;
        configChannels.append(QJsonObject{{"channel", ch},
                                          {"analog_type", "4~20mA"},
                                          {"enable", enabled ? "开启" : "关闭"},
                                          {"upper_limit_tenths", 1000},
                                          {"lower_limit_tenths", 0},
                                          {"calibration_tenths", -5}});
        const bool failing = run.result == QStringLiteral("FAIL") && ch == 3;
        QJsonObject channel{{"channel", ch},
                            {"verdict", !enabled || !run.configRead ? "DISABLED" : failing ? "FAIL" : "PASS"}};
        QJsonArray samples;
        if (run.configRead) {
            channel["enabled"] = enabled;
            channel["lower"] = 0;
            channel["upper"] = 100;
            for (int i = 0; enabled && i < run.samples; ++i)
                samples.append(failing && i == 2 ? QJsonValue("开路")
                               : i == run.spikeAt ? QJsonValue(95.0)
                                                   : QJsonValue(Sample(ch, i)));
        }
        if (failing)
            failed.append(QStringLiteral("CH3"));
        channel["samples"] = samples;
        channel["checks"] = QJsonArray{QJsonObject{
            {"check", "status"}, {"verdict", failing ? "FAIL" : "PASS"}, {"detail", failing ? "开路 in 1 sample" : ""}}};
        channels.append(channel);
    }
    const QJsonObject after{{"format", "vk35ctl configuration 1"},
                            {"id", run.id},
                            {"saved", run.time},
                            {"station", run.station},
                            {"baud", 19200},
                            {"stop_bits", "1.0"},
                            {"parity", "NONE"},
                            {"sensor_type", "PT100"},
                            {"channels", configChannels}};
    return QJsonObject{
        {"format", "vk35ctl commissioning record 1"},
        {"id", run.id},
        {"time", run.time},
        {"operator", run.operatorName},
        {"port", "COM1"},
        {"device", "/dev/pts/9"},
        {"line_before", "9600 8 N 1"},
        {"station_before", 1},
        {"line", "19200 8 N 1"},
        {"station", run.station},
        {"before", QJsonValue::Null},
        {"after", run.configRead ? QJsonValue(after) : QJsonValue::Null},
        {"written", run.written},
        {"problems", run.problems},
        {"samples_asked", run.samples},
        {"channels", channels},
        {"failed_channels", failed},
        {"result", run.result},
    };
}

// The record as DIR/vk35-ID-TIME.json; the file's path, or nothing when it could not be written.
inline QString Write(const QString& dir, const ModuleRun& run)
{
    QString time = run.time;
    time.remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    const QString path =
        QDir(dir).filePath(QStringLiteral("vk35-%1-%2.json").arg(run.id, 5, 10, QLatin1Char('0')).arg(time));
    QFile file(path);
    const QByteArray bytes = QJsonDocument(Record(run)).toJson(QJsonDocument::Compact);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace RecordFixture
