#pragma once

#include "serial/PortLibrary.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// A serial library that records every call and answers from a script.
class FakePortLibrary : public PortLibrary {
public:
    struct Call {
        std::string name;
        int port = 0;
        long a = 0;
        long b = 0;
    };

    std::set<int> openablePorts{1};
    int ioctlResult = SIO_OK;
    int dtrResult = SIO_OK;
    std::deque<std::vector<char>> pendingReads;  // one entry per sio_read; empty queue reads 0
    int readResult = 0;                          // returned when the queue is empty
    unsigned long writeTimeout = 0;
    std::vector<Call> calls;
    std::vector<char> written;
    std::vector<unsigned long> writeTimeoutDuringWrite;

    long baud = 9600;

    int sio_open(int port) override
    {
        calls.push_back({"open", port});
        return openablePorts.count(port) ? SIO_OK : SIO_OPENFAIL;
    }
    int sio_close(int port) override
    {
        calls.push_back({"close", port});
        return SIO_OK;
    }
    int sio_ioctl(int port, int baudCode, int mode) override
    {
        calls.push_back({"ioctl", port, baudCode, mode});
        return ioctlResult;
    }
    int sio_flowctrl(int port, int mode) override
    {
        calls.push_back({"flowctrl", port, mode});
        return SIO_OK;
    }
    int sio_DTR(int port, int level) override
    {
        calls.push_back({"DTR", port, level});
        return dtrResult;
    }
    int sio_RTS(int port, int level) override
    {
        calls.push_back({"RTS", port, level});
        return SIO_OK;
    }
    long sio_getbaud(int) override { return baud; }
    int sio_GetWriteTimeouts(int, unsigned long& totalTimeoutMs) override
    {
        totalTimeoutMs = writeTimeout;
        return SIO_OK;
    }
    int sio_SetWriteTimeouts(int port, unsigned long totalTimeoutMs) override
    {
        calls.push_back({"SetWriteTimeouts", port, static_cast<long>(totalTimeoutMs)});
        writeTimeout = totalTimeoutMs;
        return SIO_OK;
    }
    int sio_write(int port, const char* buf, int len) override
    {
        calls.push_back({"write", port, len});
        written.insert(written.end(), buf, buf + len);
        writeTimeoutDuringWrite.push_back(writeTimeout);
        return len;
    }
    int sio_read(int, char* buf, int len) override
    {
        if (pendingReads.empty())
            return readResult;
        std::vector<char> chunk = std::move(pendingReads.front());
        pendingReads.pop_front();
        const int n = std::min<int>(len, static_cast<int>(chunk.size()));
        std::copy_n(chunk.begin(), n, buf);
        return n;
    }
    std::string LastErrorText(int) const override { return {}; }
    std::string DeviceName(int) override { return {}; }

    std::vector<Call> CallsNamed(const std::string& name) const
    {
        std::vector<Call> found;
        for (const auto& c : calls)
            if (c.name == name)
                found.push_back(c);
        return found;
    }
};
