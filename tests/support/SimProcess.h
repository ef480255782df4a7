#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// vk35-sim running as a child process, from its start to the device path it prints, until
// it is stopped.
class SimProcess {
public:
    // Starts the program with these arguments and waits for the device path. Throws
    // std::runtime_error when the program prints none.
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& DevicePath() const { return m_devicePath; }
    pid_t Pid() const { return m_pid; }

    // Sends the signal and waits for the end: the exit code, or -1 when the program did
    // not end by itself in time or was ended by a signal.
    int Stop(int signal);

    // What the program wrote on standard error; complete once it has been stopped.
    const std::string& ErrorOutput() const { return m_errText; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_devicePath;
    std::string m_errText;
};

struct Finished {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the program to its end; for command lines it refuses.
Finished RunSimToEnd(const std::vector<std::string>& args, std::chrono::milliseconds limit);
