/*
 * Tests LockFile against Qt's QLockFile in a fresh temporary folder: the contents it writes,
 * whether a holder in another process keeps it and the window's lock out, which stale files it
 * takes over, and a folder it cannot write in. Other processes are made with fork, and pipes let
 * the parent wait until the child holds its lock and later tell it to end. Stale files are written
 * by hand as lines of pid, program, host, machine id and boot id.
 */
#include "ctl/line/LockFile.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Vk35Ctl;

namespace {

std::string ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened reads as a marker text rather than as empty, which a failure
    // message then shows.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(unreadable)");
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream flushes and closes at the end of the statement.
    std::ofstream(path) << text;
}

std::string ThisProgram()
{
    char path[4096] = {};
    // One byte of the zeroed buffer is kept free. On failure readlink gives -1, and the name comes
    // out empty.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string whole(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    // Keeps the name after the last slash, the program name a lock records. With no slash, npos
    // plus one wraps to 0 and the whole string is kept.
    return whole.substr(whole.rfind('/') + 1);
}

// A pid that ran and is gone.
pid_t DeadPid()
{
    // Reaping the child with waitpid frees its pid, so the pid no longer names a running process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Another process that holds a lock, taken by `take` in the child, until it is destroyed.
class Holder {
public:
    explicit Holder(const std::function<bool()>& take)
    {
        int ready[2];
        int release[2];
        // If either pipe fails, no child is made, m_pid stays -1 and Holds is false.
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // The child reports with one byte, y or n, whether it took the lock.
            const char taken = take() ? 'y' : 'n';
            if (::write(ready[1], &taken, 1) != 1)
                ::_exit(1);
            char done = 0;
            // The lock goes with the process; the read only waits to be told.
            static_cast<void>(::read(release[0], &done, 1));
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char taken = 'n';
        // Blocks until the child has tried its lock, so the test never races it. A child that died
        // first sends no byte and counts as not holding.
        m_holds = ::read(ready[0], &taken, 1) == 1 && taken == 'y';
        ::close(ready[0]);
    }
    ~Holder()
    {
        // Closing the write end gives the child's read an end of file, so the child exits and its
        // lock goes with it. waitpid waits for that, so the next check sees the lock free.
        if (m_pid <= 0)
            return;
        ::close(m_release);
        ::waitpid(m_pid, nullptr, 0);
    }
    bool Holds() const { return m_holds; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

class LockFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    QTemporaryDir dir;
    // Declared after dir, so dir already exists when this initializer calls PathOf; members
    // initialize in declaration order.
    std::string path = PathOf("LCK..pts_1");
};

}  // namespace

TEST_F(LockFileTest, WritesWhatQLockFileWrites)
{
    const std::string theirs = PathOf("LCK..theirs");
    QLockFile qt(QString::fromStdString(theirs));
    ASSERT_TRUE(qt.tryLock(0));
    LockFile ours(path);
    ASSERT_EQ(ours.TryLock(), LockFile::Result::Locked);
    // Both locks come from one process, so pid, program, host and ids must match byte for byte.
    EXPECT_EQ(ReadFile(path), ReadFile(theirs)) << "a lock the window reads, and reads as this program's";
}

TEST_F(LockFileTest, ExcludesAHolderInAnotherProcess)
{
    // Each keeps its lock in a static: the child holds it until it is told to end.
    const struct {
        const char* name;
        bool (*take)(const std::string&);
    } holders[] = {
        {"the window's QLockFile",
         [](const std::string& p) {
             static std::unique_ptr<QLockFile> kept;
             kept = std::make_unique<QLockFile>(QString::fromStdString(p));
             return kept->tryLock(0);
         }},
        {"a second vk35ctl",
         [](const std::string& p) {
             static std::unique_ptr<LockFile> kept;
             kept = std::make_unique<LockFile>(p);
             return kept->TryLock() == LockFile::Result::Locked;
         }},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        {
            // The Holder lives only in this block. Its destructor ends the child before the lock
            // is tried again below.
            Holder other([&] { return holder.take(path); });
            ASSERT_TRUE(other.Holds());
            LockFile ours(path);
            EXPECT_EQ(ours.TryLock(), LockFile::Result::HeldByAnother);
            EXPECT_EQ(ours.HolderPid(), other.Pid());
            QLockFile window(QString::fromStdString(path));
            // LockFailedError shows the window sees a held lock, not a file it cannot read.
            EXPECT_FALSE(window.tryLock(0));
            EXPECT_EQ(window.error(), QLockFile::LockFailedError);
        }
        LockFile after(path);
        EXPECT_EQ(after.TryLock(), LockFile::Result::Locked) << "the lock goes with its holder";
    }
}

TEST_F(LockFileTest, TakesOverWhatQLockFileWouldTakeOver)
{
    const std::string host = QSysInfo::machineHostName().toStdString();
    // The last two lines of a current lock: the machine id and the boot id.
    const std::string ids = QSysInfo::machineUniqueId().toStdString() + "\n" + QSysInfo::bootUniqueId().toStdString() + "\n";
    // The test's own pid is always alive, and with this program's name it reads as a live holder.
    // No flock is held on the file, so age alone can make it stale.
    const std::string self = std::to_string(::getpid());
    const std::string dead = std::to_string(DeadPid());
    // Sets the access and modification times a minute back; any error is ignored.
    const auto aged = [](const std::string& p) {
        const auto old = std::chrono::system_clock::now() - std::chrono::minutes(1);
        const timespec times[2] = {{std::chrono::system_clock::to_time_t(old), 0},
                                   {std::chrono::system_clock::to_time_t(old), 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    };
    // A pid is tested for life only on this host and boot. Another boot or a different program
    // name makes the lock stale, while a dead pid from another machine cannot be checked and stays
    // held, as does a file with no pid.
    const struct {
        const char* name;
        std::string contents;
        bool old;
        LockFile::Result expected;
    } cases[] = {
        {"a dead pid", dead + "\nvk35ctl\n" + host + "\n" + ids, false, LockFile::Result::Locked},
        {"a dead pid, as old writers left it", dead + "\nvk35ctl\n" + host + "\n", false, LockFile::Result::Locked},
        {"a pid of another boot", self + "\n" + ThisProgram() + "\n" + host + "\n"
                                      + QSysInfo::machineUniqueId().toStdString() + "\nanother-boot\n",
         false, LockFile::Result::Locked},
        {"a live pid that runs another program now", self + "\nvk35-sim\n" + host + "\n" + ids, false,
         LockFile::Result::Locked},
        {"a live holder", self + "\n" + ThisProgram() + "\n" + host + "\n" + ids, false, LockFile::Result::HeldByAnother},
        {"a live holder's lock left without flock for a minute", self + "\n" + ThisProgram() + "\n" + host + "\n" + ids,
         true, LockFile::Result::Locked},
        {"a dead pid of another machine", dead + "\nvk35ctl\nanother-host\nanother-machine\nanother-boot\n", false,
         LockFile::Result::HeldByAnother},
        {"a file that names no pid", "\n", false, LockFile::Result::HeldByAnother},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a file written by hand, as if another holder had left it.
        WriteFile(path, c.contents);
        if (c.old)
            aged(path);
        {
            // The lock is dropped at the end of the block and the file is unlinked, so each case
            // sees only its own contents.
            LockFile ours(path);
            EXPECT_EQ(ours.TryLock(), c.expected);
            // A held lock must be left byte for byte, and a lock taken over must name this
            // process.
            if (c.expected == LockFile::Result::HeldByAnother)
                EXPECT_EQ(ReadFile(path), c.contents) << "a lock that is held is left as it is";
            else
                EXPECT_EQ(ours.HolderPid(), ::getpid());
        }
        ::unlink(path.c_str());
    }
}

TEST_F(LockFileTest, AFolderThatCannotBeWrittenIsNotAHolder)
{
    LockFile nowhere(PathOf("no-such-folder/LCK..pts_1"));
    // A bad path is told apart from a lock in use: CannotCreate, not HeldByAnother.
    EXPECT_EQ(nowhere.TryLock(), LockFile::Result::CannotCreate);
}
