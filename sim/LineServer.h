#pragma once

#include "sim/LineFaults.h"
#include "sim/Module.h"
#include "sim/PseudoTerminal.h"
#include "sim/RequestBuffer.h"
#include "sim/StopSignals.h"

#include <chrono>
#include <optional>

namespace Vk35Sim {

struct ServeOptions {
    bool pacing = true;  // keep to the wire time of requests and replies
    bool log = true;     // each request and reply in hex on standard error
};

// Puts the module on the line: cuts the incoming bytes into requests at silences, answers
// only while the line runs at the module's rate, and sends each reply as a UART would.
class LineServer {
public:
    LineServer(Module& module, LineFaults& faults, PseudoTerminal& terminal, const StopSignals& stop,
               ServeOptions options);

    // Serves until a stop is requested.
    void Run();

private:
    using Clock = std::chrono::steady_clock;
    enum class Wake { Input, Deadline, Stop };

    Wake Wait(bool forInput, std::optional<Clock::time_point> deadline) const;
    Clock::time_point FrameEnd(const RequestBuffer& request, Clock::time_point first, Clock::time_point last) const;
    void EndFrame(RequestBuffer& request);
    void Answer(const Module1::Bytes& request);
    void Send(const Module1::Bytes& reply, const LineSettings& line, Clock::duration delay);
    void Log(const char* direction, const Module1::Bytes& frame, const char* note = "") const;

    Module& m_module;
    LineFaults& m_faults;
    PseudoTerminal& m_terminal;
    const StopSignals& m_stop;
    ServeOptions m_options;
};

}  // namespace Vk35Sim
