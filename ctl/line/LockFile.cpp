#include "ctl/line/LockFile.h"

#include <QLockFile>
#include <QString>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vk35Ctl {

namespace {

// QLockFile's default: QSerialPort does not change it, so neither may we.
constexpr std::chrono::milliseconds StaleLockAge{30000};
constexpr std::size_t LongestLockFile = 4096;

// What QLockFile reads from a lock file; the last two lines are missing from old writers'.
struct LockInfo {
    std::int64_t pid = 0;
    std::string program;
    std::string host;
    std::string hostId;
    std::string bootId;
};

std::string HostName()
{
    return QSysInfo::machineHostName().toStdString();
}

// The name QLockFile gives a process: its executable's file name, "/ERROR/" (never a name)
// for a pid that has none to read; empty where there is no /proc to ask.
std::string ProcessName(std::int64_t pid)
{
    if (::access("/proc/self/exe", F_OK) != 0)
        return {};
    std::array<char, 4096> target{};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return "/ERROR/";
    std::string path(target.data(), static_cast<std::size_t>(length));
    constexpr std::string_view Deleted = " (deleted)";
    if (path.ends_with(Deleted))
        path.erase(path.size() - Deleted.size());
    return path.substr(path.rfind('/') + 1);
}

std::string Contents()
{
    const std::int64_t pid = ::getpid();
    return std::to_string(pid) + '\n' + ProcessName(pid) + '\n' + HostName() + '\n'
           + QSysInfo::machineUniqueId().toStdString() + '\n' + QSysInfo::bootUniqueId().toStdString() + '\n';
}

std::optional<std::string> ReadWhole(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    std::array<char, 512> chunk{};
    while (text.size() < LongestLockFile) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

std::optional<LockInfo> ReadInfo(const std::string& path)
{
    const auto text = ReadWhole(path);
    if (!text)
        return std::nullopt;
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (lines.size() < 5 && from < text->size()) {
        const std::size_t end = text->find('\n', from);
        lines.push_back(text->substr(from, end == std::string::npos ? std::string::npos : end - from));
        from = end == std::string::npos ? text->size() : end + 1;
    }
    lines.resize(5);
    LockInfo info;
    char* parsedTo = nullptr;
    errno = 0;
    info.pid = std::strtoll(lines[0].c_str(), &parsedTo, 10);
    if (lines[0].empty() || errno != 0 || *parsedTo != '\0' || info.pid <= 0)
        return std::nullopt;
    info.program = lines[1];
    info.host = lines[2];
    info.hostId = lines[3];
    info.bootId = lines[4];
    return info;
}

// As QLockFile asks it: a pid that is gone, or now runs another program, holds nothing.
bool IsRunning(std::int64_t pid, const std::string& program)
{
    if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
        return false;
    const std::string name = ProcessName(pid);
    return name.empty() || name == program.substr(program.rfind('/') + 1);
}

bool OlderThanStaleAge(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    const auto age = std::chrono::system_clock::now() - modified;
    return age > StaleLockAge || age < -StaleLockAge;
}

}  // namespace

LockFile::LockFile(std::string path) : m_path(std::move(path))
{
}

LockFile::~LockFile()
{
    if (m_fd < 0)
        return;
    // Unlinked before it is closed: nobody can take over a file that is still flocked.
    ::unlink(m_path.c_str());
    ::close(m_fd);
}

LockFile::Result LockFile::Create()
{
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? Result::HeldByAnother : Result::CannotCreate;
    // A second flock fails only where the file system cannot lock; the exclusive create
    // already holds the file.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const std::string contents = Contents();
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::unlink(m_path.c_str());
            ::close(fd);
            return Result::CannotCreate;
        }
        written += static_cast<std::size_t>(n);
    }
    m_fd = fd;
    return Result::Locked;
}

LockFile::Result LockFile::TryLock()
{
    if (m_fd >= 0)
        return Result::Locked;
    const Result first = Create();
    if (first != Result::HeldByAnother || !IsApparentlyStale())
        return first;
    // One taker at a time, by the very lock QLockFile takes for this.
    QLockFile removing(QString::fromStdString(m_path + ".rmlock"));
    if (!removing.tryLock(0) || !IsApparentlyStale() || !RemoveStale())
        return Result::HeldByAnother;
    return Create();
}

bool LockFile::IsApparentlyStale() const
{
    if (const auto info = ReadInfo(m_path)) {
        bool sameHost = info->host.empty() || info->host == HostName();
        const std::string ourHostId = QSysInfo::machineUniqueId().toStdString();
        if (!info->hostId.empty() && !ourHostId.empty())
            sameHost = info->hostId == ourHostId;
        if (sameHost) {
            if (!info->bootId.empty() && info->bootId != QSysInfo::bootUniqueId().toStdString())
                return true;
            if (!IsRunning(info->pid, info->program))
                return true;
        }
    }
    return OlderThanStaleAge(m_path);
}

bool LockFile::RemoveStale() const
{
    // A holder that is alive still has its flock on the file: then nothing is removed.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(m_path.c_str()) == 0;
    ::close(fd);
    return removed;
}

std::int64_t LockFile::HolderPid() const
{
    const auto info = ReadInfo(m_path);
    return info ? info->pid : 0;
}

}  // namespace Vk35Ctl
