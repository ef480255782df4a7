#include "sim/LineFaults.h"

#include <algorithm>

namespace Vk35Sim {

namespace {

constexpr std::uint8_t IdleLine = 0xFF;
// The second module's own ID, so a read of it differs from the first's.
constexpr std::uint16_t SecondIdMask = 0x5A5A;

ModuleSetup SecondSetup(ModuleSetup setup)
{
    setup.randomId ^= SecondIdMask;
    return setup;
}

}  // namespace

LineFaults::LineFaults(const FaultOptions& options, const ModuleSetup& setup, SimTime powerUp)
    : m_options(options), m_powerUp(powerUp), m_random(options.seed)
{
    if (options.clash)
        m_second.emplace(SecondSetup(setup), powerUp);
}

std::optional<Module1::Bytes> LineFaults::Deliver(const Module1::Bytes& request, std::optional<Module1::Bytes> reply,
                                                  SimTime now)
{
    if (Booting(now))
        return std::nullopt;
    if (m_second) {
        const auto second = m_second->Serve(request, now);
        if (reply && second)
            reply = Overlap(*reply, *second, reply->size() / 2);
        else if (second)
            reply = second;
    }
    if (reply)
        MaybeFlipBit(*reply);
    return reply;
}

void LineFaults::MaybeFlipBit(Module1::Bytes& reply)
{
    if (m_options.noise <= 0.0 || reply.empty())
        return;
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
    const auto bit = std::uniform_int_distribution<std::size_t>(0, reply.size() * 8 - 1)(m_random);
    if (draw < m_options.noise)
        reply[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
}

Module1::Bytes Overlap(const Module1::Bytes& first, const Module1::Bytes& second, std::size_t offset)
{
    const std::size_t length = std::max(first.size(), offset + second.size());
    Module1::Bytes line(length, IdleLine);
    for (std::size_t i = 0; i < first.size(); ++i)
        line[i] &= first[i];
    for (std::size_t i = 0; i < second.size(); ++i)
        line[offset + i] &= second[i];
    return line;
}

}  // namespace Vk35Sim
