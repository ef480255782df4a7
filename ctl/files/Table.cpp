#include "ctl/files/Table.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Vk35Ctl {

std::size_t TerminalColumns(const std::string& text)
{
    // East Asian Wide and Fullwidth blocks; the half-width forms (U+FF61 to U+FFDC) between
    // them take one column.
    static constexpr std::pair<char32_t, char32_t> Wide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    std::size_t columns = 0;
    for (const uint c : QString::fromStdString(text).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        const bool wide = std::any_of(std::begin(Wide), std::end(Wide),
                                      [c](const auto& range) { return c >= range.first && c <= range.second; });
        columns += wide ? 2 : 1;
    }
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
