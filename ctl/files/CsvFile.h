#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace Vk35Ctl {

// A CSV file that rows are appended to, read by spreadsheets as well as by this tool. A new (or
// empty) file starts with the UTF-8 byte-order mark, without which a spreadsheet on a Chinese
// desktop takes the Chinese for its own code page, and the header; a file that has rows keeps
// the start it has, with or without the mark. It is made with the user's umask.
class CsvAppendFile {
public:
    CsvAppendFile() = default;
    CsvAppendFile(const CsvAppendFile&) = delete;
    CsvAppendFile& operator=(const CsvAppendFile&) = delete;
    ~CsvAppendFile();

    // Opens `path`, or makes it; a FIFO, a device or a folder is refused without waiting on it.
    // Empty, or why not, naming the file.
    std::string Open(const QString& path, const std::vector<std::string>& header);

    enum class Durability { Buffered, Synced };

    // Appends the row in one write, so rows of two programs never interleave; Synced returns
    // once it is on the disk. Empty, or why not, naming the file.
    std::string Append(const std::vector<std::string>& row, Durability durability = Durability::Buffered);

    bool IsOpen() const { return m_fd >= 0; }

private:
    std::string Write(const QByteArray& bytes, Durability durability);

    int m_fd = -1;
    QString m_path;
};

// One CSV line of these fields, quoted where a field needs it.
std::string CsvLine(const std::vector<std::string>& fields);

// The rows of a CSV text, with or without a byte-order mark, its fields unquoted; a field may
// hold a comma, a quote or a line break.
std::vector<std::vector<QString>> CsvRows(const QByteArray& text);

}  // namespace Vk35Ctl
