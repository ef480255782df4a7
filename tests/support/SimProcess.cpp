#include "tests/support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto StartLimit = std::chrono::seconds(10);
constexpr auto EndLimit = std::chrono::seconds(10);

struct Started {
    pid_t pid;
    int out;
    int err;
};

Started Spawn(const std::vector<std::string>& args)
{
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2");
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe2");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    std::vector<char*> argv{const_cast<char*>(VK35_SIM_PATH)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, VK35_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (failed) {
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " VK35_SIM_PATH);
    }
    return {pid, out[0], err[0]};
}

// Everything left in a pipe whose writer has gone.
std::string Drain(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    return text;
}

// The exit code, or -1 when the process was ended by a signal or is still running at the limit.
int WaitForEnd(pid_t pid, Clock::duration limit)
{
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadLine(int fd, Clock::duration limit)
{
    const auto deadline = Clock::now() + limit;
    std::string line;
    while (Clock::now() < deadline) {
        pollfd readable{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(&readable, 1, static_cast<int>(left.count()) + 1) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n')
            return line;
        line += c;
    }
    return line;
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& args)
{
    const Started started = Spawn(args);
    m_pid = started.pid;
    m_out = started.out;
    m_err = started.err;
    m_devicePath = ReadLine(m_out, StartLimit);
    if (m_devicePath.empty()) {
        Stop(SIGKILL);
        close(m_out);
        close(m_err);
        throw std::runtime_error("vk35-sim printed no device path: " + m_errText);
    }
}

SimProcess::~SimProcess()
{
    if (m_pid > 0)
        Stop(SIGKILL);
    close(m_out);
    close(m_err);
}

int SimProcess::Stop(int signal)
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, signal);
    const int code = WaitForEnd(m_pid, EndLimit);
    m_pid = -1;
    m_errText += Drain(m_err);
    return code;
}

Finished RunSimToEnd(const std::vector<std::string>& args, std::chrono::milliseconds limit)
{
    const Started started = Spawn(args);
    const int code = WaitForEnd(started.pid, limit);
    Finished finished{code, Drain(started.out), Drain(started.err)};
    close(started.out);
    close(started.err);
    return finished;
}
