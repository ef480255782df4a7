/*
 * Converts a module configuration to and from a versioned JSON document, and saves or loads it as
 * a file. ConfigToJson puts each field of ConfigFields in the root or in its channel's object,
 * going by the field's channel. ConfigFromJson checks the text in stages before it reads every
 * field back in ConfigFields order, so the values line up by index with the field list. A value
 * the module would not take still loads but is listed as a refusal. SaveConfig reads its own
 * output back before writing.
 */
#include "ctl/files/ConfigFile.h"

#include "ctl/files/RegularFile.h"
#include "ctl/text/Tr.h"
#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <set>

namespace Vk35Ctl {

namespace {

const QString FormatKey = QStringLiteral("format");
const QString FormatName = QStringLiteral("vk35ctl configuration 1");
const QString IdKey = QStringLiteral("id");
const QString SavedKey = QStringLiteral("saved");
const QString ChannelsKey = QStringLiteral("channels");
const QString ChannelKey = QStringLiteral("channel");
// A saved configuration is about 3 kB; anything far larger is no configuration.
constexpr std::size_t LargestFile = 64 * 1024;

// Limits and calibrations are stored signed and a station as its plain number. A baud-rate code in
// range is stored as its rate from ModuleLine::Rates. Anything else is stored as ValueText's text.
QJsonValue ToJson(const ConfigField& field, std::uint16_t value)
{
    if (field.shape == Shape::Limit || field.shape == Shape::Calibration)
        return static_cast<std::int16_t>(value);
    if (field.shape == Shape::Station)
        return value;
    if (field.shape == Shape::BaudRate && InRange(field.shape, value))
        return static_cast<int>(ModuleLine::Rates[value]);
    return QString::fromStdString(ValueText(field.shape, value));
}

// No value means the whole file is refused; a value with refused set still loads but is reported.
struct FieldValue {
    std::optional<std::uint16_t> value;  // nothing when the file's value cannot be a register's
    bool refused = false;                // a value the module would not take
};

FieldValue FromJson(const ConfigField& field, const QJsonValue& json)
{
    // 3.0 counts as a whole number; 3.5 and the string "3" do not.
    const bool wholeNumber = json.isDouble() && std::floor(json.toDouble()) == json.toDouble();
    if (IsNumber(field.shape)) {
        if (!wholeNumber)
            return {};
        const double number = json.toDouble();
        // Only Station is unsigned, from 0 to 65535; the others are int16, so -5 is stored as
        // 65531 through the int32 cast.
        const bool isSigned = field.shape != Shape::Station;
        if (number < (isSigned ? -32768 : 0) || number > (isSigned ? 32767 : 65535))
            return {std::uint16_t{0}, true};
        const auto value = static_cast<std::uint16_t>(static_cast<std::int32_t>(number));
        // A value within the register's width but outside the shape's range is kept as it is and
        // marked refused.
        return {value, !InRange(field.shape, value)};
    }
    QString text;
    if (field.shape == Shape::BaudRate) {
        // A rate in quotes or with a fraction is no rate the file was saved with.
        if (!wholeNumber)
            return {};
        // The rate becomes decimal text, e.g. 9600.0 gives "9600", and is then looked up by
        // ValueOfText like a text field.
        text = QString::number(json.toDouble(), 'f', 0);
    } else if (json.isString())
        text = json.toString();
    else
        return {};
    const auto value = ValueOfText(field.shape, text.toStdString());
    // Text that ValueOfText does not match loads as 0 and is refused.
    return {value.value_or(0), !value};
}

std::string RefusalText(const ConfigField& field, const QJsonValue& json)
{
    // The value is shown as the file had it: the string itself, or the number with up to 12
    // significant digits.
    const QString shown = json.isString() ? json.toString() : QString::number(json.toDouble(), 'g', 12);
    return Tr("config", "%1: %2; the module takes %3").arg(field.name).arg(shown).arg(RangeText(field.shape));
}

// QJsonDocument keeps the last of two equal keys without a word, so the text is walked for
// them. Only called on text that parsed, so every string and bracket is closed.
std::optional<QString> FirstDuplicateKey(const QByteArray& json)
{
    // One open bracket. An object expects a key after '{' and after each ','; an array never does.
    struct Level {
        bool object;
        bool expectingKey;
        std::set<QString> keys;
    };
    std::vector<Level> levels;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            qsizetype end = i + 1;
            // Skips to the closing quote. A backslash skips the escaped character too, so an
            // escaped quote does not end the string.
            while (json[end] != '"')
                end += json[end] == '\\' ? 2 : 1;
            if (!levels.empty() && levels.back().object && levels.back().expectingKey) {
                // The raw key is parsed as a one-element JSON array, so two spellings of one key,
                // escaped and plain, compare as the same text.
                const QString key =
                    QJsonDocument::fromJson("[" + json.mid(i, end - i + 1) + "]").array().at(0).toString();
                // insert returns false when this object already had the key, and that key is the
                // duplicate.
                if (!levels.back().keys.insert(key).second)
                    return key;
                levels.back().expectingKey = false;
            }
            i = end;
        } else if (c == '{' || c == '[') {
            levels.push_back({c == '{', c == '{', {}});
        } else if (c == '}' || c == ']') {
            levels.pop_back();
        } else if (c == ',' && levels.back().object) {
            levels.back().expectingKey = true;
        }
    }
    return std::nullopt;
}

// The keys an object may hold: its fields' and the record's.
std::set<QString> KnownKeys(bool channel)
{
    // The root also allows format, id, saved and channels, and a channel allows channel. Field
    // keys go to the root when field.channel is negative and to the channel level otherwise.
    std::set<QString> keys = channel ? std::set<QString>{ChannelKey}
                                     : std::set<QString>{FormatKey, IdKey, SavedKey, ChannelsKey};
    for (const ConfigField& field : ConfigFields())
        if ((field.channel >= 0) == channel)
            keys.insert(QString::fromStdString(field.key));
    return keys;
}

// Empty when every key of `object` is known, else the refusal naming the first that is not.
std::string UnknownKey(const QJsonObject& object, int channel)
{
    // Both sets are built once, on first use.
    static const std::set<QString> moduleKeys = KnownKeys(false);
    static const std::set<QString> channelKeys = KnownKeys(true);
    // Channel 0 stands for the root; 1 to 8 name the channel in the message.
    const std::set<QString>& known = channel ? channelKeys : moduleKeys;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.count(it.key()))
            return channel ? Tr("config", "unknown key \"%1\" in channel %2").arg(it.key()).arg(channel)
                           : Tr("config", "unknown key \"%1\"").arg(it.key());
    return {};
}

struct Channels {
    std::vector<QJsonObject> byNumber;  // channel 1 at 0
    std::string error;
};

// The channels by their "channel" number, whatever their order. Eight entries, none twice,
// each 1 to 8: so every channel is there.
Channels ChannelsByNumber(const QJsonArray& channels)
{
    // byNumber has eight slots up front. The caller has already checked for eight entries, so
    // refusing repeats leaves no slot empty.
    Channels result{std::vector<QJsonObject>(RegisterMap::ChannelCount), {}};
    std::vector<bool> seen(RegisterMap::ChannelCount, false);
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QJsonObject channel = channels.at(i).toObject();
        const QJsonValue number = channel.value(ChannelKey);
        // The default of -1 puts a missing value outside 1 to 8; isDouble also refuses true or
        // "3".
        const double n = number.toDouble(-1);
        if (!number.isDouble() || std::floor(n) != n || n < 1 || n > RegisterMap::ChannelCount) {
            result.error = Tr("config", "the %1. entry of \"channels\": \"channel\" must be a number 1 to 8").arg(i + 1);
            return result;
        }
        // "channel": 3 goes to index 2.
        const auto index = static_cast<std::size_t>(n) - 1;
        if (seen[index]) {
            result.error = Tr("config", "channel %1 is listed twice").arg(index + 1);
            return result;
        }
        seen[index] = true;
        result.byNumber[index] = channel;
    }
    return result;
}

}  // namespace

QByteArray ConfigToJson(const ModuleConfig& config)
{
    QJsonObject root;
    root[FormatKey] = FormatName;
    // id is left out when the configuration has none.
    if (config.id)
        root[IdKey] = *config.id;
    root[SavedKey] = QString::fromStdString(config.savedAt);
    QJsonArray channels;
    std::vector<QJsonObject> channelObjects(RegisterMap::ChannelCount);
    // Each channel object starts with its number, so the array is in channel order, 1 to 8.
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        channelObjects[ch][ChannelKey] = ch + 1;
    const auto& fields = ConfigFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ConfigField& field = fields[i];
        QJsonObject& target = field.channel < 0 ? root : channelObjects[field.channel];
        // config.values is indexed like ConfigFields.
        target[QString::fromStdString(field.key)] = ToJson(field, config.values.at(i));
    }
    for (const QJsonObject& channel : channelObjects)
        channels.append(channel);
    root[ChannelsKey] = channels;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

LoadedConfig ConfigFromJson(const QByteArray& json)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The order of checks matters: text that is not JSON, or not this format, is refused before
    // the duplicate scan, which needs text that parsed.
    if (document.isNull())
        return {std::nullopt, Tr("config", "not JSON: %1").arg(parseError.errorString()), {}};
    const QJsonObject root = document.object();
    // A top-level array gives an empty object here, so it fails on "format".
    if (root.value(FormatKey).toString() != FormatName)
        return {std::nullopt, Tr("config", "not a saved configuration (\"format\" is not \"%1\")").arg(FormatName), {}};
    if (const auto duplicate = FirstDuplicateKey(json))
        return {std::nullopt, Tr("config", "the key \"%1\" stands twice in one object").arg(*duplicate), {}};
    if (std::string unknown = UnknownKey(root, 0); !unknown.empty())
        return {std::nullopt, unknown, {}};
    const QJsonArray channelList = root.value(ChannelsKey).toArray();
    // The count is checked first because ChannelsByNumber relies on exactly eight entries to cover
    // every channel.
    if (channelList.size() != RegisterMap::ChannelCount)
        return {std::nullopt, Tr("config", "\"channels\" must hold 8 channels"), {}};
    const Channels channels = ChannelsByNumber(channelList);
    if (!channels.error.empty())
        return {std::nullopt, channels.error, {}};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        if (std::string unknown = UnknownKey(channels.byNumber[ch], ch + 1);
            !unknown.empty())
            return {std::nullopt, unknown, {}};

    LoadedConfig loaded;
    ModuleConfig config;
    const QJsonValue id = root.value(IdKey);
    // An id that is not a number, or lies outside 0 to 65535, is left out rather than refused; a
    // fraction is truncated by the cast.
    if (id.isDouble() && id.toDouble() >= 0 && id.toDouble() <= 0xFFFF)
        config.id = static_cast<std::uint16_t>(id.toDouble());
    config.savedAt = root.value(SavedKey).toString().toStdString();
    // The first field that is missing or unreadable ends the load with no configuration.
    for (const ConfigField& field : ConfigFields()) {
        const QJsonObject& source = field.channel < 0 ? root : channels.byNumber[field.channel];
        const QJsonValue json = source.value(QString::fromStdString(field.key));
        if (json.isUndefined())
            return {std::nullopt, Tr("config", "%1 is missing").arg(field.name), {}};
        const FieldValue value = FromJson(field, json);
        if (!value.value)
            return {std::nullopt,
                    IsNumber(field.shape) || field.shape == Shape::BaudRate
                        ? Tr("config", "%1: a whole number is wanted").arg(field.name)
                        : Tr("config", "%1: a text is wanted").arg(field.name),
                    {}};
        // A refused value still loads, and the caller decides what the list means.
        if (value.refused)
            loaded.refusals.push_back(RefusalText(field, json));
        config.values.push_back(*value.value);
    }
    loaded.config = std::move(config);
    return loaded;
}

std::string SaveConfig(const ModuleConfig& config, const QString& path)
{
    // The JSON must load back with no refusals, the same id and no Differences. Any mismatch
    // returns before the file is opened.
    const QByteArray json = ConfigToJson(config);
    // Proven before the file is touched, so the old file stands where the new would be wrong.
    const LoadedConfig proof = ConfigFromJson(json);
    if (!proof.config || !proof.refusals.empty() || proof.config->id != config.id
        || !Differences(*proof.config, config).empty())
        return Tr("config", "%1 left as it was: the configuration would not read back as itself").arg(path.toStdString());
    // WriteWholeFile's result is returned as it is, and it is empty on success.
    return WriteWholeFile(path, json);
}

LoadedConfig LoadConfig(const QString& path)
{
    // The read is capped at LargestFile, and a failure's shown text is returned unchanged.
    const FileBytes file = ReadRegularFile(path.toStdString(), LargestFile);
    if (!file.bytes)
        return {std::nullopt, file.error.shown, {}};
    LoadedConfig loaded = ConfigFromJson(*file.bytes);
    // Only content errors get the path prefixed here.
    if (!loaded.config)
        loaded.error = path.toStdString() + ": " + loaded.error;
    return loaded;
}

}  // namespace Vk35Ctl
