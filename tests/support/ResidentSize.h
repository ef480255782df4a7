#pragma once

#include <fstream>
#include <string>

// The resident size of a process in kB, as its /proc status tells it; -1 when unreadable.
// "self" is this process, a number another one.
inline long ResidentKb(const std::string& process = "self")
{
    std::ifstream status("/proc/" + process + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}
