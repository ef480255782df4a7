/*
 * Builds what the read command prints from register readings. For each section it fills, in one
 * pass, a table of translated labels for people and a keyed form for scripts. ValuesSection,
 * AdSection and ConfigSection each make one ReadSection. PrintSections writes a list of them as
 * text tables, CSV or one JSON object. The keyed form follows a saved configuration: the module's
 * fields, then one row per channel starting with its number.
 */
#include "ctl/files/Readout.h"

#include "ctl/files/CsvFile.h"
#include "ctl/module/ConfigFields.h"
#include "ctl/text/Tr.h"
#include "protocol/AdConversions.h"
#include "protocol/RegisterMap.h"
#include "protocol/ReplyValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Vk35Ctl {

namespace {

// The words a saved configuration uses for the same things.
const std::string IdKey = "id";
const std::string ChannelKey = "channel";
const QString ChannelsKey = QStringLiteral("channels");
const std::string AnalogTypeKey = "analog_type";
const std::string ValueKey = "value";
// The suffixes of a register's number beside the text that stands for it.
const std::string TenthsSuffix = "_tenths";
const std::string CodeSuffix = "_code";
const std::string RawSuffix = "_raw";

// Each format's table label and its key in the keyed rows. The order here is the AD table's column
// order, and format indexes AdReading::raw.
const struct {
    AdConversions::Format format;
    const char* label;
    const char* key;
} AdFormats[] = {
    {AdConversions::Format::Protocol1, "协议1", "protocol1"},
    {AdConversions::Format::Protocol2, "协议2", "protocol2"},
    {AdConversions::Format::Nevra, "NEVRA协议", "nevra"},
};

std::string ChannelLabel(int ch)
{
    // Index 0 is CH1.
    return "CH" + std::to_string(ch + 1);
}

KeyedRow ChannelRow(int ch)
{
    return {{ChannelKey, std::int64_t{ch + 1}}};
}

// A text, or nothing where it would stand for a code the module cannot hold.
decltype(KeyedValue::value) TextIfHeld(bool held, std::string text)
{
    // The monostate prints as JSON null and as an empty CSV field.
    if (!held)
        return std::monostate{};
    return text;
}

std::string TenthsText(std::uint16_t value)
{
    // The register is read as signed, so 65531 is -5 tenths before ReplyValues formats it.
    return ReplyValues::TenthsText(static_cast<std::int16_t>(value));
}

// A configuration field as the window's box shows it, and the register's number where the
// text stands for another: tenths as the number they stand for, a list's entry by its name.
KeyedRow ConfigFieldValues(const ConfigField& field, std::uint16_t value)
{
    const bool held = InRange(field.shape, value);
    if (field.shape == Shape::Limit || field.shape == Shape::Calibration) {
        // The shown key is field.key with as many trailing characters dropped as _tenths has, e.g.
        // "x_tenths" gives "x". It carries the text, while the full key carries the signed
        // register.
        std::string shown = field.key;
        shown.erase(shown.size() - TenthsSuffix.size());
        return {{shown, TextIfHeld(held, TenthsText(value))},
                {field.key, std::int64_t{static_cast<std::int16_t>(value)}}};
    }
    // A station in range appears once, as its text, with no _code beside it.
    if (field.shape == Shape::Station && held)
        return {{field.key, ValueText(field.shape, value)}};
    // Every other field gets its text under its key, null when out of range, and its raw code
    // under key_code.
    return {{field.key, TextIfHeld(held, ValueText(field.shape, value))},
            {field.key + CodeSuffix, std::int64_t{value}}};
}

QJsonValue JsonOf(const KeyedValue& field)
{
    if (const auto* number = std::get_if<std::int64_t>(&field.value))
        return static_cast<qint64>(*number);
    if (const auto* text = std::get_if<std::string>(&field.value))
        return QString::fromStdString(*text);
    return QJsonValue::Null;
}

std::string CsvTextOf(const KeyedValue& field)
{
    if (const auto* number = std::get_if<std::int64_t>(&field.value))
        return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&field.value))
        return *text;
    return {};
}

void AddTo(QJsonObject& object, const KeyedRow& row)
{
    for (const KeyedValue& field : row)
        object[QString::fromStdString(field.key)] = JsonOf(field);
}

QJsonObject SectionJson(const KeyedSection& section)
{
    QJsonObject object;
    AddTo(object, section.module);
    QJsonArray channels;
    for (const KeyedRow& row : section.channels) {
        QJsonObject channel;
        AddTo(channel, row);
        channels.append(channel);
    }
    object[ChannelsKey] = channels;
    return object;
}

// The header comes from the first row's keys, and every row is written by position, so the rows
// need the same keys in the same order. Callers pass only non-empty rows.
void PrintCsv(const std::vector<KeyedRow>& rows, std::ostream& out)
{
    std::vector<std::string> header;
    for (const KeyedValue& field : rows.front())
        header.push_back(field.key);
    out << CsvLine(header) << "\n";
    for (const KeyedRow& row : rows) {
        std::vector<std::string> fields;
        for (const KeyedValue& field : row)
            fields.push_back(CsvTextOf(field));
        out << CsvLine(fields) << "\n";
    }
}

}  // namespace

ReadSection ValuesSection(const std::vector<std::uint16_t>& registers)
{
    // The braces are {table {headers, rows}, keyed {name, module, channels}}; the values section
    // has no module fields.
    ReadSection section{{{Tr("read", "CHANNEL"), Tr("read", "VALUE")}, {}}, {"values", {}, {}}};
    for (int ch = 0; ch < static_cast<int>(registers.size()); ++ch) {
        const std::string shown = ReplyValues::MeasurementText(static_cast<std::int16_t>(registers[ch]));
        section.table.rows.push_back({ChannelLabel(ch), shown});
        KeyedRow row = ChannelRow(ch);
        row.push_back({ValueKey, shown});
        // value_tenths holds the signed register, e.g. 0xFFF6 gives -10.
        row.push_back({ValueKey + TenthsSuffix, std::int64_t{static_cast<std::int16_t>(registers[ch])}});
        section.keyed.channels.push_back(std::move(row));
    }
    return section;
}

std::vector<std::string> ValuesLogKeys()
{
    std::vector<std::string> keys{"time"};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        keys.push_back("ch" + std::to_string(ch + 1) + "_" + ValueKey);
    keys.push_back("failure");
    return keys;
}

ReadSection AdSection(const std::vector<AdReading>& channels)
{
    ReadSection section{{{Tr("read", "CHANNEL"), Tr("read", "TYPE")}, {}}, {"ad", {}, {}}};
    // Each format gets two columns: the raw number, then the converted value.
    for (const auto& format : AdFormats) {
        section.table.headers.push_back(format.label);
        section.table.headers.push_back(Tr("read", "%1 VALUE").arg(format.label));
    }
    for (int ch = 0; ch < static_cast<int>(channels.size()); ++ch) {
        const AdReading& reading = channels[ch];
        std::vector<std::string> shown{ChannelLabel(ch), ShownValue(Shape::AnalogType, reading.analogType)};
        KeyedRow row = ChannelRow(ch);
        row.push_back({AnalogTypeKey, TextIfHeld(InRange(Shape::AnalogType, reading.analogType),
                                                 ValueText(Shape::AnalogType, reading.analogType))});
        row.push_back({AnalogTypeKey + CodeSuffix, std::int64_t{reading.analogType}});
        // analogPosition starts at -1 and is passed by reference to Analog_type_to_ListIndex,
        // which receives the type's list position for the conversions.
        std::int16_t analogPosition = -1;
        RegisterMap::Analog_type_to_ListIndex(static_cast<std::uint8_t>(reading.analogType), analogPosition);
        for (const auto& format : AdFormats) {
            const std::uint16_t raw = reading.raw[static_cast<std::size_t>(format.format)];
            // A type outside the module's list converts to nothing, as the window's "---".
            const std::string value = AdConversions::ValueText(format.format, raw, analogPosition).value_or("---");
            shown.push_back(std::to_string(raw));
            shown.push_back(value);
            row.push_back({format.key, value});
            row.push_back({format.key + RawSuffix, std::int64_t{raw}});
        }
        section.table.rows.push_back(std::move(shown));
        section.keyed.channels.push_back(std::move(row));
    }
    return section;
}

ReadSection ConfigSection(const ModuleConfig& config)
{
    // A configuration without an id shows an empty id.
    const std::string id = config.id ? std::to_string(*config.id) : std::string();
    ReadSection section{{{Tr("read", "FIELD"), Tr("read", "VALUE")}, {{IdKey, id}}}, {"config", {{IdKey, id}}, {}}};
    // The channel rows are made first, so the field loop can append to them by channel index.
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        section.keyed.channels.push_back(ChannelRow(ch));
    const auto& fields = ConfigFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const KeyedRow values = ConfigFieldValues(fields[i], config.values[i]);
        // The first keyed value names the table row. Its text is shown, or ShownValue's text when
        // that value is null.
        const std::string shownKey = values.front().key;
        const auto* text = std::get_if<std::string>(&values.front().value);
        section.table.rows.push_back({fields[i].channel < 0 ? shownKey : ChannelLabel(fields[i].channel) + " " + shownKey,
                                      text ? *text : ShownValue(fields[i].shape, config.values[i])});
        KeyedRow& target = fields[i].channel < 0 ? section.keyed.module : section.keyed.channels[fields[i].channel];
        // Module fields go to the module row and channel fields to their channel's row, in
        // ConfigFields order.
        target.insert(target.end(), values.begin(), values.end());
    }
    return section;
}

void PrintSections(const std::vector<ReadSection>& sections, ReadFormat format, std::ostream& out)
{
    // Each section becomes a member named by keyed.name.
    if (format == ReadFormat::Json) {
        QJsonObject root;
        for (const ReadSection& section : sections)
            root[QString::fromStdString(section.keyed.name)] = SectionJson(section.keyed);
        out << QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
        return;
    }
    bool first = true;
    // separate puts a blank line between blocks, never before the first.
    const auto separate = [&] {
        if (!first)
            out << "\n";
        first = false;
    };
    for (const ReadSection& section : sections) {
        if (format == ReadFormat::Text) {
            separate();
            PrintTable(section.table, out);
            continue;
        }
        // In CSV each section gives a module table and a channel table. The values and AD sections
        // have an empty module row, so they print only their channels.
        for (const std::vector<KeyedRow>& rows : {std::vector<KeyedRow>{section.keyed.module}, section.keyed.channels}) {
            if (rows.empty() || rows.front().empty())
                continue;
            separate();
            PrintCsv(rows, out);
        }
    }
}

}  // namespace Vk35Ctl
