#pragma once

#include "ctl/files/Table.h"
#include "ctl/module/ModuleConfig.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace Vk35Ctl {

// A field for scripts: the text the window shows, or a register's number behind it; nothing
// (null, an empty CSV field) for a code the module cannot hold, whose number stands beside it.
struct KeyedValue {
    std::string key;
    std::variant<std::string, std::int64_t, std::monostate> value;
};
using KeyedRow = std::vector<KeyedValue>;

// A section keyed like a saved configuration: the module's own fields, then one row a channel,
// each starting with its "channel" number.
struct KeyedSection {
    std::string name;
    KeyedRow module;
    std::vector<KeyedRow> channels;
};

// What `read` prints of one section: a table for people, whose headers are labels free to be
// translated, and the same reading keyed for scripts.
struct ReadSection {
    Table table;
    KeyedSection keyed;
};

// The eight physical value registers, channel 1 first.
ReadSection ValuesSection(const std::vector<std::uint16_t>& registers);

// A channel's analog type code and its raw AD value in each format.
struct AdReading {
    std::uint16_t analogType = 0;
    std::array<std::uint16_t, 3> raw{};  // by AdConversions::Format
};
// The keys of a log of the values, a row a reading: time, ch1_value to ch8_value, failure.
std::vector<std::string> ValuesLogKeys();

ReadSection AdSection(const std::vector<AdReading>& channels);

ReadSection ConfigSection(const ModuleConfig& config);

enum class ReadFormat { Text, Csv, Json };

// Text: the tables one after another. CSV: for each section a table of its module's fields
// (when it has any), then a table of its channels, keys as headers. JSON: one object with a
// member per section.
void PrintSections(const std::vector<ReadSection>& sections, ReadFormat format, std::ostream& out);

}  // namespace Vk35Ctl
