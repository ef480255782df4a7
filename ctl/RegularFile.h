#pragma once

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <string>

namespace Vk35Ctl {

struct FileBytes {
    std::optional<QByteArray> bytes;  // nothing when the file was refused
    std::string error;                // why
};

// The whole of a regular file no longer than `limit` bytes. A FIFO, a terminal or a device
// is refused before a byte is read from it, so none of them can block or flood the program.
FileBytes ReadRegularFile(const std::string& path, std::size_t limit);

// Empty when `path` is a regular file or names nothing yet, else why it may not be written.
std::string WritableTargetProblem(const std::string& path);

}  // namespace Vk35Ctl
