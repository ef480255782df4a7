#include "ctl/files/Table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Vk35Ctl {

namespace {

std::string CsvField(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void PrintText(const Table& table, std::ostream& out)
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

}  // namespace

std::size_t TerminalColumns(const std::string& text)
{
    constexpr char16_t FirstWideCharacter = 0x2E80;
    std::size_t columns = 0;
    for (const QChar c : QString::fromStdString(text))
        columns += c.unicode() >= FirstWideCharacter ? 2 : 1;
    return columns;
}

std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + CsvField(fields[i]);
    return line;
}

void PrintTables(const std::vector<Table>& tables, TableFormat format, std::ostream& out)
{
    if (format == TableFormat::Json) {
        QJsonObject root;
        for (const Table& table : tables) {
            QJsonArray rows;
            for (const auto& row : table.rows) {
                QJsonObject object;
                for (std::size_t i = 0; i < row.size() && i < table.headers.size(); ++i)
                    object[QString::fromStdString(table.headers[i])] = QString::fromStdString(row[i]);
                rows.append(object);
            }
            root[QString::fromStdString(table.name)] = rows;
        }
        out << QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
        return;
    }
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (t)
            out << "\n";
        if (format == TableFormat::Csv) {
            out << CsvLine(tables[t].headers) << "\n";
            for (const auto& row : tables[t].rows)
                out << CsvLine(row) << "\n";
        } else {
            PrintText(tables[t], out);
        }
    }
}

}  // namespace Vk35Ctl
