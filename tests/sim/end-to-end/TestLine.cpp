#include "tests/sim/end-to-end/TestLine.h"

#include "rtuline/ExactRate.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

namespace {

const std::map<unsigned, speed_t> SpeedCodes = {
    {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

}  // namespace

TestLine::TestLine(const std::string& device, unsigned rate)
    : m_fd(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (m_fd < 0)
        throw std::runtime_error("cannot open " + device);
    termios settings{};
    if (tcgetattr(m_fd, &settings) != 0) {
        close(m_fd);
        throw std::runtime_error("tcgetattr " + device);
    }
    cfmakeraw(&settings);
    tcsetattr(m_fd, TCSANOW, &settings);
    SetRate(rate);
}

TestLine::~TestLine()
{
    close(m_fd);
}

void TestLine::SetRate(unsigned rate)
{
    const auto code = SpeedCodes.find(rate);
    if (code == SpeedCodes.end()) {
        if (!RtuLine::SetExactRate(m_fd, rate))
            throw std::runtime_error("cannot set a custom rate");
        return;
    }
    termios settings{};
    tcgetattr(m_fd, &settings);
    cfsetspeed(&settings, code->second);
    if (tcsetattr(m_fd, TCSANOW, &settings) != 0)
        throw std::runtime_error("cannot set the rate");
}

void TestLine::Send(const Module1::Bytes& frame)
{
    if (write(m_fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
        throw std::runtime_error("short write");
}

std::size_t TestLine::SendSome(const Module1::Bytes& bytes)
{
    pollfd writable{m_fd, POLLOUT, 0};
    if (poll(&writable, 1, 100) <= 0)
        return 0;
    const ssize_t done = write(m_fd, bytes.data(), bytes.size());
    return done > 0 ? static_cast<std::size_t>(done) : 0;
}

Module1::Bytes TestLine::Receive(std::size_t count, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    Module1::Bytes bytes;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{m_fd, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            continue;
        std::uint8_t buffer[256];
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}
