#pragma once

#include "sim/LineFaults.h"
#include "sim/Module.h"
#include "sim/PseudoTerminal.h"
#include "sim/StopSignals.h"

#include <vector>

namespace Vk35Sim {

// The requests a master sends in one round of polling: every read and set of the window's
// buttons at the module's station (for CH1 where a channel is chosen), and a read at the
// next station, where nobody answers.
std::vector<Module1::Bytes> PollingRound(std::uint8_t station);

// Plays a master polling the module at full speed, and the module's replies, onto the line,
// each frame at its own wire time with the silence of a frame between: traffic for a
// listener. Nothing on the line is read.
class BusPlayer {
public:
    BusPlayer(Module& module, LineFaults& faults, PseudoTerminal& terminal, const StopSignals& stop,
              std::chrono::milliseconds rest, bool log);

    // Plays round after round until a stop is requested.
    void Run();

private:
    bool Play(const Module1::Bytes& frame);
    bool Pause(std::chrono::steady_clock::duration pause);

    Module& m_module;
    LineFaults& m_faults;
    PseudoTerminal& m_terminal;
    const StopSignals& m_stop;
    std::chrono::milliseconds m_rest;
    bool m_log;
};

}  // namespace Vk35Sim
