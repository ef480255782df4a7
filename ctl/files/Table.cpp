#include "ctl/files/Table.h"

#include <QString>

#include <algorithm>

namespace Vk35Ctl {

std::size_t TerminalColumns(const std::string& text)
{
    constexpr char16_t FirstWideCharacter = 0x2E80;
    std::size_t columns = 0;
    for (const QChar c : QString::fromStdString(text))
        columns += c.unicode() >= FirstWideCharacter ? 2 : 1;
    return columns;
}

void PrintTable(const Table& table, std::ostream& out)
{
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
