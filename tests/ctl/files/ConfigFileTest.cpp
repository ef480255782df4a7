/*
 * Checks the round trip between a module configuration and its saved JSON text through
 * ConfigToJson, ConfigFromJson and SaveConfig. Each test starts from PowerUpConfig and changes
 * registers with Set, or edits the saved JSON, then loads it back into a LoadedConfig. A
 * LoadedConfig's config, error and refusals fields separate three outcomes: a clean load, a load
 * with refused values, and a file that is not read at all. The two local helpers turn a
 * configuration into an editable QJsonObject and turn an edited object back into bytes for the
 * loader. The last test saves to a real file in a temporary folder and compares its bytes through
 * FileBytes.
 */
#include "ctl/files/ConfigFile.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/files/FileBytes.h"
#include "tests/ctl/module/PowerUpConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

namespace {

// Parses the serialised bytes so a test can edit single keys; bytes that fail to parse would give
// an empty object here.
QJsonObject SavedJson(const ModuleConfig& config)
{
    return QJsonDocument::fromJson(ConfigToJson(config)).object();
}

// Re-serialises the edited object so it passes through the same byte parser a file read from disk
// would.
LoadedConfig Load(const QJsonObject& json)
{
    return ConfigFromJson(QJsonDocument(json).toJson());
}

}  // namespace

TEST(ConfigFile, EveryFieldSurvivesTheFile)
{
    // Every kind of field is moved away from its power-up value, so any field the file drops or
    // mangles shows up as a mismatch below.
    ModuleConfig config = PowerUpConfig();
    Set(config, Reg::SensorType, 0x17);  // "N"
    Set(config, Reg::StopBits, 2);
    Set(config, Reg::Parity, 1);
    Set(config, Reg::ModuleBaudRate, 9);  // 56000
    config.SetStation(255);
    Set(config, RegisterMap::ChannelRegister(Reg::AnalogType, 7), 0x2A);
    Set(config, RegisterMap::ChannelRegister(Reg::InputEnable, 3), 0);
    // -32768 cast to uint16_t is 32768, the lowest value a signed 16-bit limit holds, so the sign
    // has to survive at the very edge of the range.
    Set(config, RegisterMap::ChannelRegister(Reg::UpperLimit, 2), static_cast<std::uint16_t>(-32768));
    Set(config, RegisterMap::ChannelRegister(Reg::LowerLimit, 6), static_cast<std::uint16_t>(-5));
    Set(config, RegisterMap::ChannelRegister(Reg::Calibration, 0), static_cast<std::uint16_t>(-128));

    // Goes straight through bytes without the helpers, so no QJson editing can hide a loss.
    const LoadedConfig loaded = ConfigFromJson(ConfigToJson(config));
    ASSERT_TRUE(loaded.config) << loaded.error;
    // The writer's own output must raise no refusal in its reader.
    EXPECT_TRUE(loaded.refusals.empty());
    EXPECT_EQ(loaded.config->values, config.values);
    // id and savedAt are kept outside values, so they are compared on their own.
    EXPECT_EQ(loaded.config->id, config.id);
    EXPECT_EQ(loaded.config->savedAt, config.savedAt);

    // The file holds readable forms rather than codes: baud code 9 is written as the rate 56000,
    // and array index 3 is CH4 and index 6 is CH7, with the limit still in signed tenths.
    const QJsonObject json = SavedJson(config);
    EXPECT_EQ(json["baud"].toInt(), 56000);
    EXPECT_EQ(json["parity"].toString(), "ODD");
    EXPECT_EQ(json["channels"].toArray()[3].toObject()["enable"].toString(), "关闭");
    EXPECT_EQ(json["channels"].toArray()[6].toObject()["lower_limit_tenths"].toInt(), -5);
}

TEST(ConfigFile, ValuesTheModuleWouldNotTakeAreRefusedWithTheirRange)
{
    // channel is an array index, so 2 is reported as CH3; range is the part of the message that
    // must name what the module accepts.
    const struct {
        int channel;  // -1: the module's own
        const char* key;
        QJsonValue value;
        const char* named;
        const char* range;
    } cases[] = {
        {-1, "station", 0, "station", "1 to 255"},
        {-1, "station", 256, "station", "1 to 255"},
        {-1, "baud", 9601, "baud", "115200"},
        {-1, "stop_bits", "3", "stop_bits", "1.0, 1.5, 2.0"},
        {-1, "sensor_type", "PT10", "sensor_type", "PT1000"},
        {2, "analog_type", "5~20mA", "CH3 analog_type", "4~20mA"},
        {0, "enable", "on", "CH1 enable", "开启"},
        {7, "calibration_tenths", 128, "CH8 calibration_tenths", "-12.8 to 12.7"},
        {7, "calibration_tenths", -129, "CH8 calibration_tenths", "-12.8 to 12.7"},
        {4, "upper_limit_tenths", 32768, "CH5 upper_limit_tenths", "-32768 to 32767"},
    };
    // Each case starts from a fresh power-up file, so exactly one value is wrong and a single
    // refusal can be demanded.
    for (const auto& c : cases) {
        QJsonObject json = SavedJson(PowerUpConfig());
        if (c.channel < 0) {
            json[c.key] = c.value;
        } else {
            // QJsonArray and QJsonObject are value types: the edited channel must be put back into
            // the array and the array back into the object, or the change is lost.
            QJsonArray channels = json["channels"].toArray();
            QJsonObject channel = channels[c.channel].toObject();
            channel[c.key] = c.value;
            channels[c.channel] = channel;
            json["channels"] = channels;
        }
        const LoadedConfig loaded = Load(json);
        // An out-of-range value does not stop the load: config is still present and the refusal is
        // listed beside it.
        ASSERT_TRUE(loaded.config) << c.named << ": " << loaded.error;
        ASSERT_EQ(loaded.refusals.size(), 1u) << c.named;
        // rfind at position 0 checks the refusal starts with the field's name, e.g. "CH8
        // calibration_tenths" for channel index 7.
        EXPECT_EQ(loaded.refusals[0].rfind(c.named, 0), 0u) << loaded.refusals[0];
        EXPECT_NE(loaded.refusals[0].find(c.range), std::string::npos) << loaded.refusals[0];
    }
}

TEST(ConfigFile, AFileThatIsNoConfigurationIsNotRead)
{
    // Each object breaks one structural rule: a missing key, seven channels instead of eight, a
    // fractional tenth, a foreign format marker, or a baud given as text or as a fraction.
    QJsonObject missing = SavedJson(PowerUpConfig());
    missing.remove("parity");
    QJsonObject shortOfChannels = SavedJson(PowerUpConfig());
    QJsonArray seven = shortOfChannels["channels"].toArray();
    seven.removeLast();
    shortOfChannels["channels"] = seven;
    QJsonObject fraction = SavedJson(PowerUpConfig());
    QJsonArray channels = fraction["channels"].toArray();
    QJsonObject first = channels[0].toObject();
    first["upper_limit_tenths"] = 12.5;
    channels[0] = first;
    fraction["channels"] = channels;
    QJsonObject otherFormat = SavedJson(PowerUpConfig());
    otherFormat["format"] = "something else";
    QJsonObject baudText = SavedJson(PowerUpConfig());
    baudText["baud"] = "9600";
    QJsonObject baudFraction = SavedJson(PowerUpConfig());
    baudFraction["baud"] = 9600.5;

    // Unlike the refusals above, these cases leave config empty; each is checked by a fragment of
    // its error text.
    EXPECT_FALSE(ConfigFromJson("{ not json").config);
    EXPECT_NE(Load(missing).error.find("parity is missing"), std::string::npos);
    EXPECT_NE(Load(shortOfChannels).error.find("8 channels"), std::string::npos);
    EXPECT_NE(Load(fraction).error.find("CH1 upper_limit_tenths: a whole number"), std::string::npos);
    EXPECT_NE(Load(otherFormat).error.find("not a saved configuration"), std::string::npos);
    // A quoted number is not taken as a number: "9600" fails in the same way as 9600.5.
    EXPECT_NE(Load(baudText).error.find("baud: a whole number is wanted"), std::string::npos) << Load(baudText).error;
    EXPECT_NE(Load(baudFraction).error.find("baud: a whole number is wanted"), std::string::npos);
}

TEST(ConfigFile, ChannelsAreTakenByTheirNumberNotTheirPlace)
{
    ModuleConfig config = PowerUpConfig();
    // Two channels get distinct values, so loading by array position after the reversal would swap
    // them into the wrong channels.
    Set(config, RegisterMap::ChannelRegister(Reg::UpperLimit, 7), 800);
    Set(config, RegisterMap::ChannelRegister(Reg::LowerLimit, 0), static_cast<std::uint16_t>(-10));
    QJsonObject json = SavedJson(config);
    // prepend reverses the eight entries, so position 0 now holds CH8 and the loader must place
    // each entry by its "channel" field.
    QJsonArray reversed;
    for (const QJsonValue& channel : json["channels"].toArray())
        reversed.prepend(channel);
    json["channels"] = reversed;

    const LoadedConfig loaded = Load(json);
    ASSERT_TRUE(loaded.config) << loaded.error;
    EXPECT_EQ(loaded.config->values, config.values);
}

TEST(ConfigFile, ChannelNumbersAndKeysThatCannotBeMeantAreRefusedByName)
{
    // The byte replacements below rely on the spacing of QJsonDocument's indented output, such as
    // "baud": 9600.
    const QByteArray saved = ConfigToJson(PowerUpConfig());
    // Overwrites the "channel" field of the first entries in order and leaves the later ones as
    // they were, so {99} changes only the first channel.
    const auto withChannelNumbers = [](std::initializer_list<QJsonValue> numbers) {
        QJsonObject json = SavedJson(PowerUpConfig());
        QJsonArray channels = json["channels"].toArray();
        int i = 0;
        for (const QJsonValue& number : numbers) {
            QJsonObject channel = channels[i].toObject();
            channel["channel"] = number;
            channels[i++] = channel;
        }
        json["channels"] = channels;
        return QJsonDocument(json).toJson();
    };
    // Duplicate and unknown keys are made in the raw bytes, because a QJsonObject cannot hold one
    // key twice.
    QByteArray misspelt = saved;
    misspelt.replace("\"upper_limit_tenths\": 1000", "\"upper_limt_tenths\": 500, \"upper_limit_tenths\": 1000");
    QByteArray unknownTop = saved;
    unknownTop.replace("\"baud\"", "\"buad\": 9600, \"baud\"");
    QByteArray twiceTop = saved;
    twiceTop.replace("\"baud\": 9600", "\"baud\": 300, \"baud\": 9600");
    QByteArray twiceInChannel = saved;
    twiceInChannel.replace("\"enable\"", "\"enable\": \"关闭\", \"enable\"");
    QByteArray twiceEscaped = saved;
    twiceEscaped.replace("\"baud\": 9600", "\"b\\u0061ud\": 300, \"baud\": 9600");
    // A pattern that did not match would leave the bytes unchanged and its case would test
    // nothing.
    ASSERT_NE(misspelt, saved);
    ASSERT_NE(twiceEscaped, saved);

    const struct {
        const char* name;
        QByteArray json;
        const char* error;
    } cases[] = {
        {"channel 8 twice", withChannelNumbers({8, 2, 3, 4, 5, 6, 7, 8}), "channel 8 is listed twice"},
        {"channel 99", withChannelNumbers({99}), "\"channel\" must be a number 1 to 8"},
        {"channel 0", withChannelNumbers({0}), "\"channel\" must be a number 1 to 8"},
        {"channel as text", withChannelNumbers({"1"}), "\"channel\" must be a number 1 to 8"},
        {"a misspelt channel key", misspelt, "unknown key \"upper_limt_tenths\" in channel"},
        {"a misspelt module key", unknownTop, "unknown key \"buad\""},
        {"a module key twice", twiceTop, "the key \"baud\" stands twice"},
        {"a channel key twice", twiceInChannel, "the key \"enable\" stands twice"},
        {"a key twice, once escaped", twiceEscaped, "the key \"baud\" stands twice"},
    };
    // Every case here is fatal: config must be empty and error must name the cause.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedConfig loaded = ConfigFromJson(c.json);
        EXPECT_FALSE(loaded.config);
        EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
    }
}

// What would not load back as itself is never written: the file keeps what it held.
TEST(ConfigFile, AConfigurationThatWouldNotReadBackLeavesTheFileAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("module.json");
    // The known content written first lets each refused save be checked for leaving the file
    // untouched.
    const QByteArray before = ConfigToJson(PowerUpConfig());
    FileBytes::Write(path, before);
    // Each case sets one register to a value the loader refuses, so the written text would not
    // read back as the same configuration.
    const struct {
        const char* name;
        std::uint16_t reg;
        std::uint16_t value;
    } cases[] = {
        {"an analog type outside the table", RegisterMap::ChannelRegister(Reg::AnalogType, 0), 65529},
        {"an enable of 42", RegisterMap::ChannelRegister(Reg::InputEnable, 5), 42},
        {"a station the module cannot have", Reg::StationAddress, 0},
        {"a rate beyond the list", Reg::ModuleBaudRate, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleConfig config = PowerUpConfig();
        Set(config, c.reg, c.value);

        // SaveConfig returns an empty string on success and a message otherwise.
        const std::string why = SaveConfig(config, path);

        EXPECT_EQ(why, path.toStdString() + " left as it was: the configuration would not read back as itself");
        EXPECT_EQ(FileBytes::Read(path), before);
    }
    // A valid change at the end shows the path was writable all along, so the refusals above came
    // from the read-back check and not from a file error.
    ModuleConfig changed = PowerUpConfig();
    changed.SetStation(7);
    EXPECT_EQ(SaveConfig(changed, path), "");
    EXPECT_EQ(FileBytes::Read(path), ConfigToJson(changed));
}
