#include "ConfigFile.h"

#include "RegisterMap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace Vk35Ctl {

namespace {

const QString FormatKey = QStringLiteral("format");
const QString FormatName = QStringLiteral("vk35ctl configuration 1");
const QString IdKey = QStringLiteral("id");
const QString SavedKey = QStringLiteral("saved");
const QString ChannelsKey = QStringLiteral("channels");
const QString ChannelKey = QStringLiteral("channel");

QJsonValue ToJson(const ConfigField& field, std::uint16_t value)
{
    if (field.shape == Shape::Limit || field.shape == Shape::Calibration)
        return static_cast<std::int16_t>(value);
    if (field.shape == Shape::Station)
        return value;
    const std::string text = ValueText(field.shape, value);
    if (field.shape == Shape::BaudRate && InRange(field.shape, value))
        return std::stoi(text);
    return QString::fromStdString(text);
}

struct FieldValue {
    std::optional<std::uint16_t> value;  // nothing when the file's value cannot be a register's
    bool refused = false;                // a value the module would not take
};

FieldValue FromJson(const ConfigField& field, const QJsonValue& json)
{
    const bool wholeNumber = json.isDouble() && std::floor(json.toDouble()) == json.toDouble();
    if (IsNumber(field.shape)) {
        if (!wholeNumber)
            return {};
        const double number = json.toDouble();
        const bool isSigned = field.shape != Shape::Station;
        if (number < (isSigned ? -32768 : 0) || number > (isSigned ? 32767 : 65535))
            return {std::uint16_t{0}, true};
        const auto value = static_cast<std::uint16_t>(static_cast<std::int32_t>(number));
        return {value, !InRange(field.shape, value)};
    }
    QString text;
    if (field.shape == Shape::BaudRate && wholeNumber)
        text = QString::number(json.toDouble(), 'f', 0);
    else if (json.isString())
        text = json.toString();
    else
        return {};
    const auto value = ValueOfText(field.shape, text.toStdString());
    return {value.value_or(0), !value};
}

std::string RefusalText(const ConfigField& field, const QJsonValue& json)
{
    const QString shown = json.isString() ? json.toString() : QString::number(json.toDouble(), 'g', 12);
    return field.name + ": " + shown.toStdString() + "; the module takes " + RangeText(field.shape);
}

}  // namespace

QByteArray ConfigToJson(const ModuleConfig& config)
{
    QJsonObject root;
    root[FormatKey] = FormatName;
    if (config.id)
        root[IdKey] = *config.id;
    root[SavedKey] = QString::fromStdString(config.savedAt);
    QJsonArray channels;
    std::vector<QJsonObject> channelObjects(RegisterMap::ChannelCount);
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        channelObjects[ch][ChannelKey] = ch + 1;
    const auto& fields = ConfigFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ConfigField& field = fields[i];
        QJsonObject& target = field.channel < 0 ? root : channelObjects[field.channel];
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
    if (document.isNull())
        return {std::nullopt, "not JSON: " + parseError.errorString().toStdString(), {}};
    const QJsonObject root = document.object();
    if (root.value(FormatKey).toString() != FormatName)
        return {std::nullopt, "not a saved configuration (\"format\" is not \"" + FormatName.toStdString() + "\")", {}};
    const QJsonArray channels = root.value(ChannelsKey).toArray();
    if (channels.size() != RegisterMap::ChannelCount)
        return {std::nullopt, "\"channels\" must hold 8 channels", {}};

    LoadedConfig loaded;
    ModuleConfig config;
    const QJsonValue id = root.value(IdKey);
    if (id.isDouble() && id.toDouble() >= 0 && id.toDouble() <= 0xFFFF)
        config.id = static_cast<std::uint16_t>(id.toDouble());
    config.savedAt = root.value(SavedKey).toString().toStdString();
    for (const ConfigField& field : ConfigFields()) {
        const QJsonObject source = field.channel < 0 ? root : channels.at(field.channel).toObject();
        const QJsonValue json = source.value(QString::fromStdString(field.key));
        if (json.isUndefined())
            return {std::nullopt, field.name + " is missing", {}};
        const FieldValue value = FromJson(field, json);
        if (!value.value)
            return {std::nullopt, field.name + ": " + (IsNumber(field.shape) ? "a whole number" : "a text")
                                      + " is wanted",
                    {}};
        if (value.refused)
            loaded.refusals.push_back(RefusalText(field, json));
        config.values.push_back(*value.value);
    }
    loaded.config = std::move(config);
    return loaded;
}

std::string SaveConfig(const ModuleConfig& config, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ConfigToJson(config)) < 0 || !file.commit())
        return "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    return {};
}

LoadedConfig LoadConfig(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, "cannot read " + path.toStdString() + ": " + file.errorString().toStdString(), {}};
    LoadedConfig loaded = ConfigFromJson(file.readAll());
    if (!loaded.config)
        loaded.error = path.toStdString() + ": " + loaded.error;
    return loaded;
}

}  // namespace Vk35Ctl
