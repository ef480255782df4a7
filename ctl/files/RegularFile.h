#pragma once

#include "ctl/text/Said.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>

namespace Vk35Ctl {

struct FileBytes {
    std::optional<QByteArray> bytes;  // nothing when the file was refused
    Said error;                       // why, in the run's language and in English
};

// What a file holds, to say how large it may be.
enum class FileKind { Configuration, Record, CommissioningTable };

// The whole of a regular file no longer than `limit` bytes, the most that a file of its `kind`
// can be. A FIFO, a terminal or a device is refused before a byte is read
// from it, so none of them can block or flood the program.
FileBytes ReadRegularFile(const std::string& path, std::size_t limit, FileKind kind = FileKind::Configuration);

// Empty when `path` names nothing yet or a regular file its user may write, else why it may not
// be written.
std::string WritableTargetProblem(const std::string& path);

// That `path` cannot be written, with the system's words for `error`, in the run's language.
std::string CannotWrite(const QString& path, int error);

// Writes the whole of `data` to `fd`, again after an interruption; false when it could not,
// with errno saying why (ENOSPC for a device that takes no more).
bool WriteAll(int fd, const QByteArray& data);

// Makes `bytes` the whole of the regular file `path`, new or replaced, or leaves the file as it
// was: empty when written, else why not.
std::string WriteWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace Vk35Ctl
