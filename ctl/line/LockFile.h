#pragma once

#include <cstdint>
#include <string>

namespace Vk35Ctl {

// A lock file that QLockFile, and so QSerialPort and the window, honour and that honours
// theirs: created exclusively, held with flock(2), holding the same five lines QLockFile
// writes (pid, program name, host name, machine id, boot id), taken over when QLockFile
// would take it over (its holder gone, or on another boot, or 30 s old with no holder's
// flock on it). Unlike QLockFile it never waits for the disk: a lock that must die with its
// holder is worth nothing after a crash, so syncing it buys nothing and costs up to tens of
// milliseconds where the lock folder is on disk.
class LockFile {
public:
    explicit LockFile(std::string path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    enum class Result { Locked, HeldByAnother, CannotCreate };

    // Takes the lock without waiting; a lock already held by this object stays held.
    Result TryLock();

    // The pid a lock file that is held names; 0 when it names none that can be read.
    std::int64_t HolderPid() const;

    const std::string& Path() const { return m_path; }

private:
    Result Create();
    bool IsApparentlyStale() const;
    bool RemoveStale() const;

    std::string m_path;
    int m_fd = -1;
};

}  // namespace Vk35Ctl
