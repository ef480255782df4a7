/*
 * Prints a table as aligned columns for a terminal. Each column is sized by TerminalColumns, which
 * counts display width through utf8proc rather than by bytes.
 */
#include "ctl/files/Table.h"

#include <utf8proc.h>

#include <algorithm>

namespace Vk35Ctl {

std::size_t TerminalColumns(const std::string& text)
{
    std::size_t columns = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t character = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(bytes, left, &character);
        if (length < 1) {
            // A byte that starts no character shows as one replacement mark.
            ++columns;
            ++bytes;
            --left;
            continue;
        }
        columns += static_cast<std::size_t>(utf8proc_charwidth(character));
        bytes += length;
        left -= length;
    }
    return columns;
}

void PrintTable(const Table& table, std::ostream& out)
{
    // The headers set the column count, and only cells under a header are measured.
    std::vector<std::size_t> widths(table.headers.size(), 0);
    const auto measure = [&](const std::vector<std::string>& row) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], TerminalColumns(row[i]));
    };
    measure(table.headers);
    for (const auto& row : table.rows)
        measure(row);
    const auto print = [&](const std::vector<std::string>& row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out << row[i];
            if (i + 1 < row.size())
                out << std::string(widths[i] - TerminalColumns(row[i]) + 2, ' ');
        }
        out << "\n";
    };
    print(table.headers);
    for (const auto& row : table.rows)
        print(row);
}

}  // namespace Vk35Ctl
