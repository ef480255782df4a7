#include "rtuline/LockPath.h"

#include <unistd.h>

namespace RtuLine {

std::string LockFilePath(std::string_view device)
{
    // QSerialPort's own list, in its order: every program must arrive at the same file.
    static constexpr std::string_view Folders[] = {
        "/var/lock", "/etc/locks",        "/var/spool/locks", "/var/spool/uucp",
        "/tmp",      "/var/tmp",          "/var/lock/lockdev", "/run/lock",
    };
    std::string name(device);
    if (name.starts_with("/dev/"))
        name.erase(0, 5);
    for (char& c : name)
        if (c == '/')
            c = '_';
    for (const std::string_view folder : Folders) {
        const std::string folderPath(folder);
        const std::string path = folderPath + "/LCK.." + name;
        if (::access(folderPath.c_str(), R_OK) == 0 &&
            (::access(path.c_str(), F_OK) == 0 || ::access(folderPath.c_str(), W_OK) == 0))
            return path;
    }
    return {};
}

}  // namespace RtuLine
