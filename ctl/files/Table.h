#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Vk35Ctl {

// Rows of texts under labelled columns, for people.
struct Table {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

// The table in columns as wide as their widest text.
void PrintTable(const Table& table, std::ostream& out);

// How many columns a terminal gives the text, by the Unicode tables and not the locale: a wide
// or full-width character (CJK, also outside the Basic Multilingual Plane, and an emoji) takes
// two, a combining mark none.
std::size_t TerminalColumns(const std::string& text);

}  // namespace Vk35Ctl
