/*
 * Checks the readout that PrintSections renders as JSON, CSV or plain text from sections built by
 * ValuesSection, AdSection and ConfigSection. One fixed input, EverySection, covers a normal
 * value, a measurement error, a negative value, an unknown analog type and a changed
 * configuration. Printed renders that input in a chosen format, and PrintedJson parses the JSON
 * form. The tests match the configuration keys against the saved file, the CSV headers against the
 * JSON keys and the text tables against their labels; the last test feeds in codes outside the
 * module's lists and ranges.
 */
#include "ctl/files/ConfigFile.h"
#include "ctl/files/CsvFile.h"
#include "ctl/files/Readout.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/module/PowerUpConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sstream>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

namespace {

// The tests expect FourTo20mA to print as the 4~20mA name, while NoSuchType is outside the type
// table and gives a null type.
constexpr std::uint16_t FourTo20mA = 0x42;
constexpr std::uint16_t NoSuchType = 0x99;

// The module as it powers up, with CH1's upper limit at 125 and CH2's calibration at -0.5.
ModuleConfig Configuration()
{
    ModuleConfig config = PowerUpConfig();
    Set(config, RegisterMap::ChannelRegister(Reg::UpperLimit, 0), 1250);
    Set(config, RegisterMap::ChannelRegister(Reg::Calibration, 1), static_cast<std::uint16_t>(-5));
    return config;
}

std::vector<ReadSection> EverySection()
{
    // 500 tenths prints as "50"; CH2 holds the error marker and prints as its error text, and
    // CH3's -125 tenths prints as "-12.5".
    std::vector<std::uint16_t> values(RegisterMap::ChannelCount, 500);
    values[1] = static_cast<std::uint16_t>(RegisterMap::MeasurementError);
    values[2] = static_cast<std::uint16_t>(-125);
    // All three AD readings are 32768 and print as 12.000mA for 4~20mA; CH2's unknown type prints
    // its readings as ---.
    std::vector<AdReading> ad(RegisterMap::ChannelCount, AdReading{FourTo20mA, {32768, 32768, 32768}});
    ad[1].analogType = NoSuchType;
    // The CSV test expects its headers in this section order: values, AD, then configuration.
    return {ValuesSection(values), AdSection(ad), ConfigSection(Configuration())};
}

std::string Printed(ReadFormat format)
{
    std::ostringstream out;
    // Builds the same sections on each call, so the JSON, CSV and text tests all see identical
    // data.
    PrintSections(EverySection(), format, out);
    return out.str();
}

QJsonObject PrintedJson()
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(Printed(ReadFormat::Json))).object();
}

}  // namespace

TEST(Readout, EachValueIsTheTextTheWindowShowsWithTheRegistersNumberBeside)
{
    const QJsonObject json = PrintedJson();
    const auto channel = [&](const char* section, int ch) {
        return json[section].toObject()["channels"].toArray()[ch].toObject();
    };
    // A readable text and the raw register number sit side by side, e.g. value "-12.5" beside
    // value_tenths -125; channel 0 is CH1.
    const struct {
        const char* section;
        int channel;  // -1: the module's own fields
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"values", 0, "channel", 1},
        {"values", 0, "value", "50"},
        {"values", 0, "value_tenths", 500},
        {"values", 1, "value", "错误"},
        {"values", 2, "value", "-12.5"},
        {"values", 2, "value_tenths", -125},
        {"ad", 0, "analog_type", "4~20mA"},
        {"ad", 0, "analog_type_code", FourTo20mA},
        {"ad", 0, "protocol1", "12.000mA"},
        {"ad", 0, "protocol1_raw", 32768},
        {"ad", 0, "nevra_raw", 32768},
        {"ad", 1, "analog_type", QJsonValue::Null},
        {"ad", 1, "analog_type_code", NoSuchType},
        {"ad", 1, "protocol2", "---"},
        {"ad", 1, "protocol2_raw", 32768},
        {"config", -1, "id", "4711"},
        {"config", -1, "station", "1"},
        {"config", -1, "baud", "9600"},
        {"config", -1, "baud_code", 5},
        {"config", -1, "parity", "NONE"},
        {"config", 0, "channel", 1},
        {"config", 0, "upper_limit", "125"},
        {"config", 0, "upper_limit_tenths", 1250},
        {"config", 1, "calibration", "-0.5"},
        {"config", 1, "calibration_tenths", -5},
        {"config", 1, "enable", "开启"},
        {"config", 1, "enable_code", 1},
    };
    for (const auto& c : cases) {
        // Module-level fields sit directly in the section object, and channel fields sit in its
        // channels array.
        const QJsonObject object = c.channel < 0 ? json[c.section].toObject() : channel(c.section, c.channel);
        EXPECT_EQ(object[c.key], c.value) << c.section << " " << c.channel << " " << c.key << ": "
                                          << QJsonDocument(object).toJson().toStdString();
    }
    // Both measurement sections must list all eight channels, not only the ones checked above.
    EXPECT_EQ(json["values"].toObject()["channels"].toArray().size(), 8);
    EXPECT_EQ(json["ad"].toObject()["channels"].toArray().size(), 8);
}

// A script that knows the saved configuration finds every field under the same word.
TEST(Readout, TheConfigurationIsKeyedLikeTheSavedConfiguration)
{
    const QJsonObject saved = QJsonDocument::fromJson(ConfigToJson(Configuration())).object();
    const QJsonObject read = PrintedJson()["config"].toObject();
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        // format and saved describe the file rather than the module, and are the only saved keys
        // the readout may lack.
        if (it.key() != QLatin1String("format") && it.key() != QLatin1String("saved")) {
            EXPECT_TRUE(read.contains(it.key())) << it.key().toStdString();
        }
    }
    const QJsonArray readChannels = read["channels"].toArray();
    const QJsonArray savedChannels = saved["channels"].toArray();
    ASSERT_EQ(readChannels.size(), savedChannels.size());
    for (qsizetype ch = 0; ch < savedChannels.size(); ++ch) {
        const QJsonObject channel = savedChannels[ch].toObject();
        for (auto it = channel.begin(); it != channel.end(); ++it) {
            // Where the saved file holds a number, the read gives the same number.
            if (it.value().isDouble()) {
                EXPECT_EQ(readChannels[ch].toObject()[it.key()], it.value()) << it.key().toStdString();
            }
            // Keys whose saved value is not a number are checked for presence only.
            EXPECT_TRUE(readChannels[ch].toObject().contains(it.key())) << it.key().toStdString();
        }
    }
}

TEST(Readout, CsvHeadersAreTheJsonKeys)
{
    const QJsonObject json = PrintedJson();
    std::vector<QStringList> expected;
    for (const char* section : {"values", "ad", "config"}) {
        QJsonObject module = json[section].toObject();
        // take removes channels from the copy, leaving the module-level keys; a section without
        // any adds no module header.
        const QJsonArray channels = module.take(QStringLiteral("channels")).toArray();
        if (!module.isEmpty())
            expected.push_back(module.keys());
        // Only the first channel's keys are taken, since every channel row shares one header.
        expected.push_back(channels.first().toObject().keys());
    }
    std::vector<QStringList> headers;
    bool atStart = true;
    for (const auto& row : CsvRows(QByteArray::fromStdString(Printed(ReadFormat::Csv)))) {
        // A row holding one empty field is the blank line between tables, so the row after it is
        // the next table's header.
        if (row.size() == 1 && row.front().isEmpty()) {
            atStart = true;
            continue;
        }
        if (atStart) {
            QStringList header(row.begin(), row.end());
            // Sorted to match QJsonObject::keys(), which returns keys in sorted order while the
            // CSV keeps its own column order.
            header.sort();
            headers.push_back(header);
        }
        atStart = false;
    }
    EXPECT_EQ(headers, expected);
}

TEST(Readout, TablesForPeopleKeepTheirLabels)
{
    // Columns are padded to their widest text; what they say is what counts here.
    const QString text = QString::fromStdString(Printed(ReadFormat::Text)).replace(QRegularExpression(" +"), " ");
    // Each fragment spans whole rows, so it checks a label and its value on the same line.
    for (const char* shown : {"CHANNEL VALUE\nCH1 50\nCH2 错误\n",
                              "CHANNEL TYPE 协议1 协议1 VALUE 协议2 协议2 VALUE NEVRA协议 NEVRA协议 VALUE\n"
                              "CH1 4~20mA 32768 12.000mA",
                              "FIELD VALUE\nid 4711\nsensor_type PT100\nCH1 analog_type 4~20mA\n",
                              "CH1 upper_limit 125\n", "CH2 calibration -0.5\n", "\nbaud 9600\nstation 1\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\nin\n" << text.toStdString();
}

// A code the module cannot hold is no setting: people read what it is, scripts a null beside
// the number the module gave.
TEST(Readout, ACodeTheModuleCannotHoldIsNoValue)
{
    ModuleConfig config = PowerUpConfig();
    // An analog type code and an enable code outside their lists, a calibration of 200 tenths
    // beyond the range, and station 0.
    Set(config, RegisterMap::ChannelRegister(Reg::AnalogType, 0), 65529);
    Set(config, RegisterMap::ChannelRegister(Reg::InputEnable, 2), 42);
    Set(config, RegisterMap::ChannelRegister(Reg::Calibration, 1), 200);
    config.SetStation(0);
    const std::vector<ReadSection> sections{ConfigSection(config)};
    std::ostringstream text;
    PrintSections(sections, ReadFormat::Text, text);
    std::ostringstream json;
    PrintSections(sections, ReadFormat::Json, json);
    const QJsonObject read = QJsonDocument::fromJson(QByteArray::fromStdString(json.str())).object()["config"].toObject();
    const QJsonArray channels = read["channels"].toArray();

    // A bad code keeps its number in the _code key and a bad calibration keeps it in
    // calibration_tenths; CH2's valid enable shows that only the bad fields become null.
    const struct {
        int channel;  // -1: the module's own fields
        const char* key;
        QJsonValue value;
    } cases[] = {
        {0, "analog_type", QJsonValue::Null},  {0, "analog_type_code", 65529},
        {2, "enable", QJsonValue::Null},       {2, "enable_code", 42},
        {1, "calibration", QJsonValue::Null},  {1, "calibration_tenths", 200},
        {-1, "station", QJsonValue::Null},     {-1, "station_code", 0},
        {1, "enable", "开启"},
    };
    for (const auto& c : cases) {
        const QJsonObject object = c.channel < 0 ? read : channels[c.channel].toObject();
        EXPECT_EQ(object[c.key], c.value) << c.channel << " " << c.key;
    }
    // The text names the reason and shows the raw number, with runs of spaces collapsed as in the
    // table test.
    const QString shown = QString::fromStdString(text.str()).replace(QRegularExpression(" +"), " ");
    for (const char* line : {"CH1 analog_type not in the module's list (code 65529)\n",
                             "CH3 enable not in the module's list (code 42)\n",
                             "CH2 calibration outside the module's range (200)\n",
                             "station outside the module's range (0)\n"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(line))) << line << "\nin\n" << text.str();
}
