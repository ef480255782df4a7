#include "ctl/files/RegularFile.h"

#include "ctl/files/WholeFileWriter.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vk35Ctl {

namespace {

std::string SystemError(const std::string& path)
{
    return "cannot read " + path + ": " + std::strerror(errno);
}

}  // namespace

FileBytes ReadRegularFile(const std::string& path, std::size_t limit, std::string_view what)
{
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {std::nullopt, SystemError(path)};
    FileBytes result;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        result.error = SystemError(path);
    } else if (!S_ISREG(status.st_mode)) {
        result.error = path + " is not a regular file";
    } else if (static_cast<std::size_t>(status.st_size) > limit) {
        result.error = path + " is larger than " + std::string(what) + " can be (" + std::to_string(limit) + " bytes)";
    } else {
        // A file that grows while it is read is held to the limit all the same.
        QByteArray bytes(static_cast<qsizetype>(limit) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        ssize_t got = 0;
        while (total < bytes.size() && (got = ::read(fd, bytes.data() + total, bytes.size() - total)) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            total += got;
        }
        if (got < 0)
            result.error = SystemError(path);
        else if (static_cast<std::size_t>(total) > limit)
            result.error = path + " is larger than " + std::string(what) + " can be (" + std::to_string(limit) + " bytes)";
        else
            result.bytes = bytes.left(total);
    }
    ::close(fd);
    return result;
}

std::string WritableTargetProblem(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::string() : "cannot write " + path + ": " + std::strerror(errno);
    if (!S_ISREG(status.st_mode))
        return "will not write " + path + ": it is not a regular file";
    // The file is replaced by a rename, which its own mode does not stop; and root passes
    // access(), so the mode bits are asked too.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
        return "will not write " + path + ": it is read-only";
    return {};
}

bool WriteAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.constData() + done, static_cast<std::size_t>(data.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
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
    if (std::string why = file.Open(); !why.empty())
        return why;
    file.Append(bytes);
    return file.Commit();
}

}  // namespace Vk35Ctl
