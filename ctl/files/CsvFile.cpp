/*
 * Appends CSV rows to a file through a raw descriptor, and parses CSV text back into rows. Open
 * makes or opens the file for appending and refuses anything that is not a regular file. It writes
 * the byte-order mark and header only when the file is empty. Append and Write then use the
 * descriptor Open kept. CsvRows undoes CsvLine's quoting, and also drops any mark at the start.
 */
#include "ctl/files/CsvFile.h"

#include "ctl/files/RegularFile.h"
#include "ctl/text/ErrnoText.h"
#include "ctl/text/Tr.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vk35Ctl {

namespace {

const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

std::string CannotAppend(const QString& path, int error)
{
    return Tr("files", "cannot append to %1: %2").arg(path).arg(ErrnoText(error));
}

std::string CsvField(const std::string& field)
{
    // Only a field holding a comma, quote, CR or LF is quoted, and inner quotes are doubled, so
    // a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + CsvField(fields[i]);
    return line;
}

CsvAppendFile::~CsvAppendFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string CsvAppendFile::Open(const QString& path, const std::vector<std::string>& header)
{
    // The path is kept for later messages. O_APPEND makes each write land at the end even with
    // another writer, and O_NOCTTY keeps a terminal path from becoming the controlling terminal.
    m_path = path;
    // Non-blocking, so a FIFO without a reader is refused rather than waited on.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return CannotWrite(path, errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // errno is saved before close can change it.
        const int error = errno;
        ::close(fd);
        return CannotWrite(path, error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return Tr("files", "will not write %1: it is not a regular file").arg(path);
    }
    m_fd = fd;
    // A size of 0 covers both a new file and an existing empty one. The header is written without
    // an fsync.
    if (status.st_size == 0)
        return Write(ByteOrderMark + QByteArray::fromStdString(CsvLine(header) + "\n"), Durability::Buffered);
    return {};
}

std::string CsvAppendFile::Append(const std::vector<std::string>& row, Durability durability)
{
    return Write(QByteArray::fromStdString(CsvLine(row) + "\n"), durability);
}

std::string CsvAppendFile::Write(const QByteArray& bytes, Durability durability)
{
    if (m_fd < 0)
        return Tr("files", "cannot append to %1: it is not open").arg(m_path);
    if (!WriteAll(m_fd, bytes))
        return CannotAppend(m_path, errno);
    // Synced adds an fsync after the write, and a failed fsync is reported like a failed append.
    if (durability == Durability::Synced && ::fsync(m_fd) != 0)
        return CannotAppend(m_path, errno);
    return {};
}

std::vector<std::vector<QString>> CsvRows(const QByteArray& text)
{
    const QString all = QString::fromUtf8(text.startsWith(ByteOrderMark) ? text.mid(ByteOrderMark.size()) : text);
    std::vector<std::vector<QString>> rows;
    std::vector<QString> row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (quoted) {
            // Inside quotes, a doubled quote is a literal quote and a single quote ends the
            // quoting; characters after it continue the same field.
            if (c == QLatin1Char('"') && i + 1 < all.size() && all[i + 1] == QLatin1Char('"'))
                field += all[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.push_back(std::exchange(field, QString()));
        } else if (c == QLatin1Char('\n')) {
            row.push_back(std::exchange(field, QString()));
            rows.push_back(std::exchange(row, {}));
        } else if (c != QLatin1Char('\r')) {
            // A CR outside quotes never reaches here, so CRLF lines read like LF lines; inside
            // quotes a CR is kept.
            field += c;
        }
    }
    // A last line without a newline still counts, and a trailing newline adds no empty row.
    if (!field.isEmpty() || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace Vk35Ctl
