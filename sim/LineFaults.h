#pragma once

#include "codec/Module1.h"
#include "sim/Module.h"

#include <chrono>
#include <optional>
#include <random>

namespace Vk35Sim {

// Faults of a line or a bus, to order, so that each can be shown to a diagnosing tool.
struct FaultOptions {
    bool echo = false;                       // the adapter hands back each request before the reply
    double noise = 0.0;                      // the share of replies with one bit flipped
    unsigned seed = 1;                       // the noise's own sequence, the same for the same seed
    std::chrono::milliseconds latency{0};    // added before every reply
    bool clash = false;                      // a second module at the same station answers too
    std::chrono::milliseconds boot{0};       // silent this long after the start, as while powering up
};

// The replies as the line delivers them: noise flips a bit, and with a clash the second
// module's reply starts halfway through the first one's, the two overlapping on the wire.
class LineFaults {
public:
    // `powerUp` is when the module has come up and starts to answer.
    LineFaults(const FaultOptions& options, const ModuleSetup& setup, SimTime powerUp);

    const FaultOptions& Options() const { return m_options; }

    // Still powering up at `now`: nothing is answered yet.
    bool Booting(SimTime now) const { return now < m_powerUp; }

    // What reaches the line for this request, given the first module's reply.
    std::optional<Module1::Bytes> Deliver(const Module1::Bytes& request, std::optional<Module1::Bytes> reply,
                                          SimTime now);

private:
    void MaybeFlipBit(Module1::Bytes& reply);

    FaultOptions m_options;
    SimTime m_powerUp;
    std::optional<Module> m_second;
    std::mt19937 m_random;
};

// Two transmitters on one pair: where both drive, a 0 bit wins, as it does over an idle line.
Module1::Bytes Overlap(const Module1::Bytes& first, const Module1::Bytes& second, std::size_t offset);

}  // namespace Vk35Sim
