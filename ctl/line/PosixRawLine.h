/*
 * A RawLine over a POSIX terminal device. The descriptor m_fd is -1 while closed, and Open sets
 * the framing and rate, remembered in m_line for Settings(). The bytes dropped on opening stay in
 * m_droppedOnOpen until the next Open.
 */
#pragma once

#include "ctl/line/RawLine.h"

namespace Vk35Ctl {

// A terminal device, raw and non-blocking, set to the line's framing and its exact rate.
class PosixRawLine final : public RawLine {
public:
    PosixRawLine() = default;
    ~PosixRawLine() override;
    // Copying is deleted because each object owns its descriptor and its destructor closes it, so
    // a copy would close that descriptor a second time.
    PosixRawLine(const PosixRawLine&) = delete;
    PosixRawLine& operator=(const PosixRawLine&) = delete;

    std::string Open(const std::string& device, const Line& line, Access access) override;
    void Close() override;
    const Line& Settings() const override { return m_line; }

    std::size_t Discard() override;
    std::size_t DroppedOnOpen() const override { return m_droppedOnOpen; }
    bool Send(const Module1::Bytes& bytes) override;
    Wait ReadSome(Module1::Bytes& into, std::size_t room, Clock::duration timeout) override;

    Clock::time_point Now() const override { return Clock::now(); }

private:
    int m_fd = -1;
    Line m_line;
    std::size_t m_droppedOnOpen = 0;
};

}  // namespace Vk35Ctl
