#include "ctl/files/WholeFileWriter.h"

#include "ctl/files/RegularFile.h"
#include "ctl/text/Tr.h"

namespace Vk35Ctl {

namespace {

// Pieces are gathered up to this size, so a page of small pieces costs few writes.
constexpr qsizetype WriteSize = 256 * 1024;

}  // namespace

WholeFileWriter::WholeFileWriter(const QString& path) : m_path(path), m_file(path) {}

std::string WholeFileWriter::Open()
{
    m_error = WritableTargetProblem(m_path.toStdString());
    // Unbuffered, so a full disk fails the write itself rather than a flush that commit forgets.
    if (m_error.empty() && !m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        m_error = Tr("files", "cannot write %1: %2").arg(m_path).arg(m_file.errorString());
    return m_error;
}

bool WholeFileWriter::Append(const QByteArray& piece)
{
    if (!m_error.empty())
        return false;
    m_pending += piece;
    return m_pending.size() < WriteSize || Flush();
}

bool WholeFileWriter::Flush()
{
    if (m_file.write(m_pending) != m_pending.size()) {
        m_error = Tr("files", "cannot write %1: %2; the file is as it was").arg(m_path).arg(m_file.errorString());
        m_file.cancelWriting();
        return false;
    }
    m_pending.clear();
    return true;
}

std::string WholeFileWriter::Commit()
{
    if (m_error.empty() && Flush() && !m_file.commit())
        m_error = Tr("files", "cannot write %1: %2; the file is as it was").arg(m_path).arg(m_file.errorString());
    return m_error;
}

}  // namespace Vk35Ctl
