#pragma once

#include "sim/LineFaults.h"
#include "sim/Module.h"
#include "sim/StopSignals.h"
#include "sim/StreamRequests.h"
#include "sim/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Vk35Sim {

// A serial device server in front of the module, on loopback.
struct TcpOptions {
    std::uint16_t port = 0;                    // 0: any free port, named in Url()
    bool mbap = false;                         // a Modbus TCP gateway, else transparent (RTU over TCP)
    std::chrono::milliseconds packing{0};      // the reply goes out in pieces this far apart
    std::chrono::milliseconds latency{0};      // added before every reply, as a slow network does
    unsigned dropAfter = 0;                    // the connection is closed after this many requests
    bool pacing = true;                        // keep to the wire time of the serial side
    bool log = true;                           // each request and reply in hex on standard error
};

// Serves the module to one TCP client at a time, as a device server whose serial side runs
// at the module's rate from the start: the module hears a request once it has crossed that
// line, and its reply reaches the client after its own time on it. A module moved to other
// line settings is lost behind the server, as on a real one. A second client is taken and
// let go at once, as a server that allows one does.
class TcpServer {
public:
    // Listens at once. Throws std::system_error.
    TcpServer(Module& module, LineFaults& faults, const StopSignals& stop, TcpOptions options);

    // "rtuovertcp://127.0.0.1:PORT" or "tcp://127.0.0.1:PORT".
    std::string Url() const;

    // Serves until a stop is requested.
    void Run();

private:
    using Clock = std::chrono::steady_clock;

    bool WaitUntil(Clock::time_point deadline) const;
    void AcceptClient();
    void ReadClient();
    void CloseClient(const char* why);
    // The reply to one request, or nothing when the module stays silent.
    std::optional<Module1::Bytes> Serve(const Module1::Bytes& request);
    // Over Modbus TCP the reply goes behind the request's transaction id; a gateway answers
    // for a module that stays silent, and for a broadcast nobody answers.
    void Answer(const Module1::Bytes& request, std::optional<std::uint16_t> transaction);
    void Send(const Module1::Bytes& bytes, Clock::time_point firstByteOnWire);
    void Log(const char* direction, const Module1::Bytes& frame, const char* note = "") const;

    Module& m_module;
    LineFaults& m_faults;
    const StopSignals& m_stop;
    TcpOptions m_options;
    LineSettings m_serialSide;
    UniqueFd m_listener;
    UniqueFd m_client;
    RtuStream m_rtu;
    MbapStream m_mbapStream;
    std::uint16_t m_port = 0;
    unsigned m_served = 0;
};

}  // namespace Vk35Sim
