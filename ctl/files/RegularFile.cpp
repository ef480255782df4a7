/*
 * Reads and writes whole files through POSIX calls, with every message given in the run's
 * language. ReadRegularFile opens without blocking and uses fstat to check that the descriptor is
 * a regular file within the limit. It then reads into a buffer one byte longer than the limit, so
 * a file that grew after fstat is still refused. WritableTargetProblem checks a target before
 * anything is written, and WriteAll repeats write() until all bytes are out. WriteWholeFile hands
 * the bytes to a WholeFileWriter in the order Open, Append, Commit.
 */
#include "ctl/files/RegularFile.h"

#include "ctl/files/WholeFileWriter.h"
#include "ctl/text/ErrnoText.h"
#include "ctl/text/Tr.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vk35Ctl {

namespace {

Said SystemError(const std::string& path)
{
    // errno is copied before Tr and the formatting calls run, since any of them may change it.
    const int error = errno;
    return InBoth([&] { return Tr("files", "cannot read %1: %2").arg(path).arg(ErrnoText(error)).str(); });
}

// The message names the kind of file, so the user sees which limit was passed. A kind outside the
// three gives an empty text.
Said TooLarge(const std::string& path, FileKind kind, std::size_t limit)
{
    return InBoth([&] {
        switch (kind) {
        case FileKind::Configuration:
            return Tr("files", "%1 is larger than a configuration can be (%2 bytes)").arg(path).arg(limit).str();
        case FileKind::Record:
            return Tr("files", "%1 is larger than a record can be (%2 bytes)").arg(path).arg(limit).str();
        case FileKind::CommissioningTable:
            return Tr("files", "%1 is larger than a commissioning table can be (%2 bytes)").arg(path).arg(limit).str();
        }
        return std::string();
    });
}

}  // namespace

FileBytes ReadRegularFile(const std::string& path, std::size_t limit, FileKind kind)
{
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // No descriptor was made, so the function returns without close().
    if (fd < 0)
        return {std::nullopt, SystemError(path)};
    FileBytes result;
    struct stat status {};
    // Each refusal below leaves bytes empty and falls through to the single close(), so the
    // descriptor is closed on every path after a successful open.
    if (::fstat(fd, &status) != 0) {
        result.error = SystemError(path);
    } else if (!S_ISREG(status.st_mode)) {
        result.error = InBoth([&] { return Tr("files", "%1 is not a regular file").arg(path).str(); });
    } else if (static_cast<std::size_t>(status.st_size) > limit) {
        result.error = TooLarge(path, kind, limit);
    } else {
        // A file that grows while it is read is held to the limit all the same.
        QByteArray bytes(static_cast<qsizetype>(limit) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        ssize_t got = 0;
        // The loop ends at end of file (read gives 0), when the buffer is full at limit + 1 bytes,
        // or on an error other than EINTR. Example: with a limit of 10, a file that grows to 15
        // bytes after fstat fills 11 bytes, total 11 > 10, and it is refused.
        while (total < bytes.size() && (got = ::read(fd, bytes.data() + total, bytes.size() - total)) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            total += got;
        }
        // got is negative only when the loop left by break. A full buffer leaves got at the last
        // positive count.
        if (got < 0)
            result.error = SystemError(path);
        else if (static_cast<std::size_t>(total) > limit)
            result.error = TooLarge(path, kind, limit);
        else
            result.bytes = bytes.left(total);
    }
    ::close(fd);
    return result;
}

std::string WritableTargetProblem(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const int error = errno;
        // ENOENT means nothing is there yet, which a new file may fill, so there is no problem.
        return error == ENOENT ? std::string() : CannotWrite(QString::fromStdString(path), error);
    }
    if (!S_ISREG(status.st_mode))
        return Tr("files", "will not write %1: it is not a regular file").arg(path);
    // The file is replaced by a rename, which its own mode does not stop; and root passes
    // access(), so the mode bits are asked too.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
        return Tr("files", "will not write %1: it is read-only").arg(path);
    return {};
}

std::string CannotWrite(const QString& path, int error)
{
    return Tr("files", "cannot write %1: %2").arg(path).arg(ErrnoText(error));
}

bool WriteAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.constData() + done, static_cast<std::size_t>(data.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // write() giving 0 for a non-empty request would loop forever, so it is turned into ENOSPC
        // and the next check returns false with that reason.
        if (wrote == 0)
            errno = ENOSPC;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

std::string WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    WholeFileWriter file(path);
    // A failed Open is reported before any byte is appended. Commit gives the final outcome.
    if (std::string why = file.Open(); !why.empty())
        return why;
    file.Append(bytes);
    return file.Commit();
}

}  // namespace Vk35Ctl
