#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Vk35Ctl {

// Rows of texts under named columns, as `read` prints them.
struct Table {
    std::string name;
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

enum class TableFormat { Text, Csv, Json };

// The tables one after another; in JSON one object with a member per table.
void PrintTables(const std::vector<Table>& tables, TableFormat format, std::ostream& out);

// How many columns a terminal gives the text: a CJK character takes two.
std::size_t TerminalColumns(const std::string& text);

// One CSV line of these fields, quoted where a field needs it.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace Vk35Ctl
