/*
 * Turns a commissioning outcome into a CommissioningRecord, and writes that record to JSON and
 * reads it back. MakeRecord gathers the outcome, the request and the RecordContext into one
 * record, with one RecordChannel per channel. RecordToJson and RecordFromJson share the key tables
 * below, so each plain field is written and read under one key. Optional parts (problem ids,
 * unknown writes, echoes, host, shared id) are written only when present, so older records read
 * and write again unchanged. Samples and faults keep their places in both directions: a fault is
 * written in its sample's place as text.
 */
#include "ctl/files/Record.h"

#include "ctl/files/ConfigFile.h"
#include "ctl/module/ConfigFields.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <limits>

namespace Vk35Ctl {

namespace {

using Record = CommissioningRecord;

// RecordFromJson accepts a record only when this key holds exactly FormatName; ReadRecord then
// marks any other sound JSON as foreign rather than lost.
const QString FormatKey = QStringLiteral("format");
const QString FormatName = QStringLiteral("vk35ctl commissioning record 1");

// Each key stands here once, for the writer and the reader alike.
const struct {
    const char* key;
    // A member pointer, so one loop in RecordToJson and one in RecordFromJson cover the whole
    // table, and a row added here is both written and read.
    int Record::*field;
} Numbers[] = {
    {"id", &Record::id},
    {"station_before", &Record::stationBefore},
    {"station", &Record::station},
    {"retries", &Record::retries},
    {"samples_asked", &Record::samplesAsked},
};
const struct {
    const char* key;
    QString Record::*field;
} Texts[] = {
    {"time", &Record::time},
    {"operator", &Record::operatorName},
    {"port", &Record::port},
    {"device", &Record::device},
    {"line_before", &Record::lineBefore},
    {"line", &Record::line},
    {"result", &Record::result},
};
const struct {
    const char* key;
    QStringList Record::*field;
} Lists[] = {
    {"written", &Record::written},
    {"problems", &Record::problems},
    {"failed_channels", &Record::failedChannels},
};
const struct {
    const char* key;
    std::optional<QJsonObject> Record::*field;
} Configurations[] = {{"before", &Record::before}, {"after", &Record::after}};

// Records written before problems had ids have none, and are read and written again as they were.
const QString ProblemIdsKey = QStringLiteral("problem_ids");
// Kept only where a write's result is unknown, so earlier records read and write again as they were.
const QString UnknownKey = QStringLiteral("unknown");
// Kept only where an adapter echoed, for the same reason.
const QString EchoesKey = QStringLiteral("echoes");
// Kept from the time records named their computer, so earlier ones read and write again as they were.
const QString HostKey = QStringLiteral("host");
// Kept only where the module's ID held a station before it, for the same reason.
const QString SharedIdKey = QStringLiteral("shared_id");
// Keys of the nested objects: held stations, unknown writes, expectations, channels, samples and
// checks.
const QString HeldKey = QStringLiteral("held");
const QString NewModuleKey = QStringLiteral("new_module");
const QString StationKey = QStringLiteral("station");
const QString TimeKey = QStringLiteral("time");
const QString FieldKey = QStringLiteral("field");
const QString RegisterKey = QStringLiteral("register");
const QString AskedKey = QStringLiteral("asked");
const QString ChannelsKey = QStringLiteral("channels");
const QString ChannelKey = QStringLiteral("channel");
const QString VerdictKey = QStringLiteral("verdict");
const QString EnabledKey = QStringLiteral("enabled");
const QString LowerKey = QStringLiteral("lower");
const QString UpperKey = QStringLiteral("upper");
const QString ExpectedKey = QStringLiteral("expected");
const QString ValueKey = QStringLiteral("value");
const QString ToleranceKey = QStringLiteral("tolerance");
const QString SamplesKey = QStringLiteral("samples");
const QString ChecksKey = QStringLiteral("checks");
const QString CheckKey = QStringLiteral("check");
const QString DetailKey = QStringLiteral("detail");
// A check is written as one of these words, and read back as passed only when it equals Passed, so
// a missing or different verdict reads as failed.
const QString Passed = QStringLiteral("PASS");
const QString Failed = QStringLiteral("FAIL");
// Stands for a fault among the values; JSON has no NaN, so no value read from a record is one.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

QJsonObject ChannelToJson(const RecordChannel& channel)
{
    QJsonObject json{{ChannelKey, channel.channel}, {VerdictKey, channel.verdict}};
    // Settings are written only when known; ChannelFromJson takes the enabled key's presence as
    // the sign that they were.
    if (channel.settings) {
        json[EnabledKey] = channel.settings->enabled;
        json[LowerKey] = channel.settings->lower;
        json[UpperKey] = channel.settings->upper;
    }
    if (channel.expected)
        json[ExpectedKey] = QJsonObject{{ValueKey, channel.expected->value}, {ToleranceKey, channel.expected->tolerance}};
    QJsonArray samples;
    // A sample with a fault entry is written as the fault's text instead of its number: samples
    // {1.5, NaN, 2.0} with faults {1: text} become [1.5, "text", 2.0].
    for (std::size_t i = 0; i < channel.samples.size(); ++i) {
        const auto fault = channel.faults.find(i);
        samples.append(fault == channel.faults.end() ? QJsonValue(channel.samples[i]) : QJsonValue(fault->second));
    }
    json[SamplesKey] = samples;
    QJsonArray checks;
    for (const RecordCheck& check : channel.checks)
        checks.append(QJsonObject{
            {CheckKey, check.check}, {VerdictKey, check.passed ? Passed : Failed}, {DetailKey, check.detail}});
    json[ChecksKey] = checks;
    return json;
}

// Reads what ChannelToJson wrote; a missing or mistyped field reads as 0, false or empty, as Qt's
// converters give it.
RecordChannel ChannelFromJson(const QJsonObject& json)
{
    RecordChannel channel;
    channel.channel = json[ChannelKey].toInt();
    channel.verdict = json[VerdictKey].toString();
    // Without the configuration read back, the record says nothing of the channel's settings.
    if (json.contains(EnabledKey))
        channel.settings =
            ChannelSettings{json[EnabledKey].toBool(), json[LowerKey].toDouble(), json[UpperKey].toDouble()};
    // Only an object counts as an expectation; anything else leaves `expected` empty.
    if (const QJsonValue expected = json[ExpectedKey]; expected.isObject())
        channel.expected = Expectation{expected[ValueKey].toDouble(), expected[ToleranceKey].toDouble()};
    const QJsonArray samples = json[SamplesKey].toArray();
    channel.samples.reserve(static_cast<std::size_t>(samples.size()));
    for (const QJsonValue& sample : samples) {
        // Any non-number sample is a fault. Its text is stored under samples.size() before the NaN
        // is pushed, so the key is the index the NaN takes: a string in the second place gives
        // faults[1].
        if (!sample.isDouble())
            channel.faults[channel.samples.size()] = sample.toString();
        channel.samples.push_back(sample.isDouble() ? sample.toDouble() : NotANumber);
    }
    for (const QJsonValue& check : json[ChecksKey].toArray())
        channel.checks.push_back(
            {check[CheckKey].toString(), check[VerdictKey].toString() == Passed, check[DetailKey].toString()});
    return channel;
}

// Each held station becomes an object of station, host and time; SharedIdFromJson reads them back
// in the same order.
QJsonObject SharedIdToJson(const SharedId& shared)
{
    QJsonArray held;
    for (const HeldStation& station : shared.held)
        held.append(QJsonObject{{StationKey, station.station}, {HostKey, station.host}, {TimeKey, station.time}});
    return {{HeldKey, held}, {NewModuleKey, shared.newModule}};
}

SharedId SharedIdFromJson(const QJsonObject& json)
{
    SharedId shared;
    for (const QJsonValue& station : json[HeldKey].toArray())
        shared.held.push_back({station[StationKey].toInt(), station[HostKey].toString(), station[TimeKey].toString()});
    shared.newModule = json[NewModuleKey].toBool();
    return shared;
}

// The configuration is parsed back from ConfigToJson's text, so a record holds it in the saved
// configuration file's own format.
std::optional<QJsonObject> ConfigJson(const std::optional<ModuleConfig>& config)
{
    if (!config)
        return std::nullopt;
    return QJsonDocument::fromJson(ConfigToJson(*config)).object();
}

QStringList TextList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list.append(QString::fromStdString(text));
    return list;
}

// `ch` counts from 0 and indexes proofs, readings and expectations alike; the record numbers the
// channel from 1, so channel 0 is saved as 1.
RecordChannel MadeChannel(const CommissionOutcome& outcome, const CommissionRequest& request, int ch)
{
    RecordChannel channel;
    channel.channel = ch + 1;
    channel.verdict = QString::fromStdString(VerdictText(outcome.proofs[ch].verdict));
    // Settings come from the configuration read at the end; without it, the channel has none.
    if (outcome.after)
        channel.settings = SettingsOf(*outcome.after, ch);
    channel.expected = request.expectations[ch];
    for (const Reading& reading : outcome.readings[ch]) {
        // A reading without a value keeps its text as the fault at the sample's coming index, then
        // NaN takes that index, as in ChannelFromJson.
        if (!reading.value)
            channel.faults[channel.samples.size()] = QString::fromStdString(reading.text);
        channel.samples.push_back(reading.value.value_or(NotANumber));
    }
    for (const Check& check : outcome.proofs[ch].checks)
        channel.checks.push_back({QString::fromStdString(check.what), check.passed, QString::fromStdString(check.detail.english)});
    return channel;
}

}  // namespace

CommissioningRecord MakeRecord(const CommissionOutcome& outcome, const CommissionRequest& request,
                               const RecordContext& context)
{
    CommissioningRecord record;
    // The id comes from the configuration found at the start, and is 0 when that was not read or
    // held no id.
    record.id = outcome.before && outcome.before->id ? *outcome.before->id : 0;
    record.time = context.time;
    record.operatorName = context.operatorName;
    record.port = context.port;
    record.device = context.device;
    record.host = context.host;
    record.lineBefore = QString::fromStdString(DescribeLine(outcome.foundAt.line));
    record.stationBefore = outcome.foundAt.station;
    record.line = QString::fromStdString(DescribeLine(outcome.endedAt.line));
    record.station = outcome.endedAt.station;
    record.before = ConfigJson(outcome.before);
    record.after = ConfigJson(outcome.after);
    record.written = TextList(outcome.written);
    record.unknown = outcome.unknown;
    record.problems = TextList(outcome.problems);
    record.problemIds = TextList(outcome.problemIds);
    record.retries = outcome.retries;
    record.echoes = outcome.echoes;
    record.samplesAsked = request.samples;
    // One channel for each of RegisterMap::ChannelCount, in order, whatever their verdicts;
    // sharedId is not filled here.
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        record.channels.push_back(MadeChannel(outcome, request, ch));
    // Failed channels are named by the numbers FailedChannels gives, so 3 becomes "CH3".
    for (const int ch : outcome.FailedChannels())
        record.failedChannels.append(QStringLiteral("CH%1").arg(ch));
    record.result = ResultText(outcome.Result());
    return record;
}

QString ResultText(ModuleResult result)
{
    switch (result) {
    case ModuleResult::Pass: return QStringLiteral("PASS");
    case ModuleResult::Fail: return QStringLiteral("FAIL");
    case ModuleResult::Stopped: return QStringLiteral("STOPPED");
    }
    // Reached only for a value outside the three cases, giving an empty text.
    return {};
}

QString AskedText(const UnknownWrite& write)
{
    // Finds the configuration field by its register, so the value is shown as a saved
    // configuration shows it.
    const auto field = std::find_if(ConfigFields().begin(), ConfigFields().end(),
                                    [&](const ConfigField& f) { return f.reg == write.reg; });
    // A register no field knows falls back to the raw number: 1250 is shown as "1250".
    if (field == ConfigFields().end())
        return QString::number(write.asked);
    return QString::fromStdString(ValueText(field->shape, write.asked));
}

QJsonObject RecordToJson(const CommissioningRecord& record)
{
    // The format key goes in first, so RecordFromJson can tell a record from other JSON.
    QJsonObject json{{FormatKey, FormatName}};
    for (const auto& [key, field] : Numbers)
        json[QLatin1String(key)] = record.*field;
    for (const auto& [key, field] : Texts)
        json[QLatin1String(key)] = record.*field;
    for (const auto& [key, field] : Lists)
        json[QLatin1String(key)] = QJsonArray::fromStringList(record.*field);
    // Written only when there is something to write, so a record without these reads and writes
    // again byte for byte as it was.
    if (!record.problemIds.isEmpty())
        json[ProblemIdsKey] = QJsonArray::fromStringList(record.problemIds);
    if (!record.unknown.empty()) {
        QJsonArray unknown;
        for (const UnknownWrite& write : record.unknown)
            unknown.append(QJsonObject{{FieldKey, QString::fromStdString(write.field)},
                                       {RegisterKey, write.reg},
                                       {AskedKey, write.asked}});
        json[UnknownKey] = unknown;
    }
    if (record.echoes > 0)
        json[EchoesKey] = record.echoes;
    if (!record.host.isEmpty())
        json[HostKey] = record.host;
    if (record.sharedId)
        json[SharedIdKey] = SharedIdToJson(*record.sharedId);
    // A missing configuration is written as JSON null; the reader takes only objects, so null
    // reads back as nothing.
    for (const auto& [key, field] : Configurations)
        json[QLatin1String(key)] = (record.*field) ? QJsonValue(*(record.*field)) : QJsonValue(QJsonValue::Null);
    QJsonArray channels;
    for (const RecordChannel& channel : record.channels)
        channels.append(ChannelToJson(channel));
    json[ChannelsKey] = channels;
    return json;
}

std::optional<CommissioningRecord> RecordFromJson(const QJsonObject& json)
{
    // Anything without the exact format name is refused before any field is read.
    if (json[FormatKey].toString() != FormatName)
        return std::nullopt;
    CommissioningRecord record;
    // Missing keys read as 0 or empty, as toInt and toString give them; no field is required
    // beyond the format.
    for (const auto& [key, field] : Numbers)
        record.*field = json[QLatin1String(key)].toInt();
    for (const auto& [key, field] : Texts)
        record.*field = json[QLatin1String(key)].toString();
    for (const auto& [key, field] : Lists)
        for (const QJsonValue& entry : json[QLatin1String(key)].toArray())
            (record.*field).append(entry.toString());
    for (const QJsonValue& entry : json[ProblemIdsKey].toArray())
        record.problemIds.append(entry.toString());
    // Fields written only when present read as 0, empty or nothing when absent, which is what
    // RecordToJson then leaves out again.
    record.echoes = json[EchoesKey].toInt();
    record.host = json[HostKey].toString();
    if (const QJsonValue shared = json[SharedIdKey]; shared.isObject())
        record.sharedId = SharedIdFromJson(shared.toObject());
    for (const QJsonValue& entry : json[UnknownKey].toArray())
        record.unknown.push_back({entry[FieldKey].toString().toStdString(),
                                  static_cast<std::uint16_t>(entry[RegisterKey].toInt()),
                                  static_cast<std::uint16_t>(entry[AskedKey].toInt())});
    // A null or non-object configuration leaves the field empty, matching what RecordToJson writes
    // for a missing one.
    for (const auto& [key, field] : Configurations)
        if (const QJsonValue config = json[QLatin1String(key)]; config.isObject())
            record.*field = config.toObject();
    for (const QJsonValue& channel : json[ChannelsKey].toArray())
        record.channels.push_back(ChannelFromJson(channel.toObject()));
    return record;
}

}  // namespace Vk35Ctl
