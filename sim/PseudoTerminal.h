#pragma once

#include "codec/Module1.h"
#include "sim/UniqueFd.h"

#include <optional>
#include <string>

namespace Vk35Sim {

// A pseudo-terminal whose far side (the device path) plays the serial line. The module side
// reads and writes the master; it also keeps the line's own side open for its whole life, so
// it can read the settings the tool chose at any time and never loses the line when the tool
// closes its port.
class PseudoTerminal {
public:
    // A new terminal whose line is raw at the given rate. Throws std::system_error.
    explicit PseudoTerminal(unsigned rate);

    const std::string& DevicePath() const { return m_devicePath; }
    int MasterFd() const { return m_master.get(); }

    // The baud rate the far side set last; nothing when it cannot be read.
    std::optional<unsigned> LineRate() const;

    // Up to size of the bytes the far side has written and the module has not read yet;
    // 0 when there are none.
    std::size_t Read(std::uint8_t* into, std::size_t size);

    // Hands bytes to the far side. When nobody has read the line for a long time its queue
    // is full, and the rest is lost, as on a line nobody listens to.
    void Write(const Module1::Bytes& bytes);

private:
    UniqueFd m_master;
    UniqueFd m_line;
    std::string m_devicePath;
};

}  // namespace Vk35Sim
