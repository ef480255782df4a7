#pragma once

#include <fstream>
#include <string>

// One figure in kB of a process's /proc status ("VmRSS:"); -1 when unreadable. "self" is
// this process, a number another one.
inline long StatusKb(const std::string& process, const std::string& figure)
{
    std::ifstream status("/proc/" + process + "/status");
    std::string key;
    while (status >> key) {
        if (key == figure) {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// The resident size of a process in kB, as its /proc status tells it; -1 when unreadable.
inline long ResidentKb(const std::string& process = "self")
{
    return StatusKb(process, "VmRSS:");
}

// The most this process has held resident since it started, or since ForgetPeakResident.
inline long PeakResidentKb()
{
    return StatusKb("self", "VmHWM:");
}

// Starts the peak again from what is resident now, so a test sees only its own; false where
// the kernel does not let it.
inline bool ForgetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}
