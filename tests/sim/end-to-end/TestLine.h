#pragma once

#include "codec/Module1.h"

#include <chrono>
#include <string>

// The tool's end of the simulated serial line: the device opened raw, 8 N 1, at a rate.
class TestLine {
public:
    // Throws std::runtime_error when the device cannot be opened or set.
    TestLine(const std::string& device, unsigned rate);
    ~TestLine();
    TestLine(const TestLine&) = delete;
    TestLine& operator=(const TestLine&) = delete;

    void SetRate(unsigned rate);
    void Send(const Module1::Bytes& frame);
    // Writes what the line takes within a moment, as a device that babbles; returns how much.
    std::size_t SendSome(const Module1::Bytes& bytes);

    // The bytes that arrive until there are count of them or the limit has passed.
    Module1::Bytes Receive(std::size_t count, std::chrono::milliseconds limit);

private:
    int m_fd = -1;
};
