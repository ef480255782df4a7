#pragma once

#include "codec/Module1.h"
#include "ctl/line/ModbusMaster.h"

#include <chrono>
#include <string>

namespace Vk35Ctl {

// A serial port driven byte by byte, below any Modbus library, for the commands that must
// see everything the line carries: echoes, a second reply, a frame cut short.
class RawLine {
public:
    enum class Access { Listen, Talk };

    RawLine() = default;
    ~RawLine();
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    // Empty when open, else why not. A port opened to listen is opened read-only, so nothing
    // this program does can put a byte on the line.
    std::string Open(const std::string& device, const Line& line, Access access);
    void Close();
    const Line& Settings() const { return m_line; }

    // Drops what has arrived and not been read: stale bytes are no part of the next reply.
    void Discard();
    bool Send(const Module1::Bytes& bytes);

    enum class Wait { Bytes, Silence, Failed };
    // Appends what arrives within `timeout`, at most `room` bytes.
    Wait ReadSome(Module1::Bytes& into, std::size_t room, std::chrono::steady_clock::duration timeout);

private:
    int m_fd = -1;
    Line m_line;
};

}  // namespace Vk35Ctl
