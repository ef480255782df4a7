#pragma once

#include "ctl/files/ConfigFile.h"
#include "ctl/files/Record.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/module/PowerUpConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cmath>
#include <limits>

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

inline Vk35Ctl::CommissioningRecord Record(const ModuleRun& run)
{
    namespace Reg = RegisterMap::Register;
    Vk35Ctl::CommissioningRecord record;
    // What the module held at the end: as it powers up, at the station and rate it was given.
    Vk35Ctl::ModuleConfig after = PowerUpConfig();
    after.id = static_cast<std::uint16_t>(run.id);
    after.savedAt = run.time.toStdString();
    after.SetStation(static_cast<std::uint16_t>(run.station));
    Set(after, Reg::ModuleBaudRate, *Vk35Ctl::ValueOfText(Vk35Ctl::Shape::BaudRate, "19200"));
    for (int ch = 1; ch <= 8; ++ch) {
        const bool enabled = ch != run.disabledChannel;
        Set(after, RegisterMap::ChannelRegister(Reg::Calibration, ch - 1), static_cast<std::uint16_t>(-5));
        Set(after, RegisterMap::ChannelRegister(Reg::InputEnable, ch - 1), enabled ? 1 : 0);
        const bool failing = run.result == QStringLiteral("FAIL") && ch == 3;
        Vk35Ctl::RecordChannel channel;
        channel.channel = ch;
        channel.verdict = !enabled || !run.configRead ? "DISABLED" : failing ? "FAIL" : "PASS";
        if (run.configRead) {
            channel.settings = Vk35Ctl::ChannelSettings{enabled, 0, 100};
            for (int i = 0; enabled && i < run.samples; ++i) {
                if (failing && i == 2)
                    channel.faults[channel.samples.size()] = QStringLiteral("开路");
                channel.samples.push_back(failing && i == 2   ? std::numeric_limits<double>::quiet_NaN()
                                          : i == run.spikeAt ? 95.0
                                                             : Sample(ch, i));
            }
        }
        if (failing)
            record.failedChannels.append(QStringLiteral("CH3"));
        channel.checks.push_back({"status", !failing, failing ? "开路 in 1 sample" : ""});
        record.channels.push_back(std::move(channel));
    }
    record.id = run.id;
    record.time = run.time;
    record.operatorName = run.operatorName;
    record.port = QStringLiteral("COM1");
    record.device = QStringLiteral("/dev/pts/9");
    record.lineBefore = QStringLiteral("9600 8 N 1");
    record.stationBefore = 1;
    record.line = QStringLiteral("19200 8 N 1");
    record.station = run.station;
    if (run.configRead)
        record.after = QJsonDocument::fromJson(Vk35Ctl::ConfigToJson(after)).object();
    for (const QJsonValue& entry : run.written)
        record.written << entry.toString();
    for (const QJsonValue& problem : run.problems)
        record.problems << problem.toString();
    record.samplesAsked = run.samples;
    record.result = run.result;
    return record;
}

// The record as DIR/vk35-ID-TIME.json; the file's path, or nothing when it could not be written.
inline QString Write(const QString& dir, const ModuleRun& run)
{
    QString time = run.time;
    time.remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    const QString path =
        QDir(dir).filePath(QStringLiteral("vk35-%1-%2.json").arg(run.id, 5, 10, QLatin1Char('0')).arg(time));
    QFile file(path);
    const QByteArray bytes = QJsonDocument(Vk35Ctl::RecordToJson(Record(run))).toJson(QJsonDocument::Compact);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace RecordFixture
