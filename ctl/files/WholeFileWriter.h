#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <string>

namespace Vk35Ctl {

// A file written piece by piece that still appears whole or not at all: the pieces go to a
// temporary file beside it, which replaces the file only at Commit. Until then, and after any
// failure, the old file stands as it was.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& path);

    // Empty when the temporary file is open, else why not.
    std::string Open();
    // False once a write has failed; Commit then says why.
    bool Append(const QByteArray& piece);
    // Empty when the file is now whole, else why not.
    std::string Commit();
    // Why a write failed; empty while none has.
    const std::string& Error() const { return m_error; }

private:
    bool Flush();

    QString m_path;
    QSaveFile m_file;
    QByteArray m_pending;
    std::string m_error;
};

}  // namespace Vk35Ctl
