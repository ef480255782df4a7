#include "sim/BusPlayer.h"

#include "sim/Registers.h"
#include "sim/SteadyTime.h"

#include <poll.h>

#include <cstdio>

namespace Vk35Sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint8_t ReadInput = 0x04;
constexpr std::uint8_t WriteSingle = 0x06;
constexpr std::uint16_t Ch1 = 0;
// The module's pause before a reply, as LineServer keeps it.
constexpr auto Turnaround = std::chrono::milliseconds(3);

Module1::Bytes Frame(std::uint8_t station, std::uint8_t function, std::uint16_t reg, std::uint16_t word)
{
    return Module1::AppendCrc({station, function, static_cast<std::uint8_t>(reg >> 8),
                               static_cast<std::uint8_t>(reg & 0xFF), static_cast<std::uint8_t>(word >> 8),
                               static_cast<std::uint8_t>(word & 0xFF)});
}

}  // namespace

std::vector<Module1::Bytes> PollingRound(std::uint8_t station)
{
    namespace R = Registers;
    std::vector<Module1::Bytes> round;
    for (int ch = 0; ch < R::ChannelCount; ++ch)
        round.push_back(Frame(station, ReadHolding, static_cast<std::uint16_t>(R::PhysicalValue + ch), 1));
    round.push_back(Frame(station, ReadHolding, R::PhysicalValue, R::ChannelCount));
    for (const std::uint16_t reg : {R::Temperature, R::StationAddress, R::BaudPosition, R::RandomId, R::SensorType,
                                    R::StopBits, R::Parity})
        round.push_back(Frame(station, ReadHolding, reg, 1));
    for (const std::uint16_t base : {R::AnalogType, R::Calibration, R::UpperLimit, R::LowerLimit, R::InputEnable,
                                     R::RawAd, R::ScaledAd})
        round.push_back(Frame(station, ReadHolding, static_cast<std::uint16_t>(base + Ch1), 1));
    round.push_back(Frame(station, ReadInput, R::RawAd + Ch1, 1));
    // Writes that leave the module as it was at power-up.
    round.push_back(Frame(station, WriteSingle, R::UpperLimit + Ch1, 1000));
    round.push_back(Frame(station, WriteSingle, R::LowerLimit + Ch1, 0));
    round.push_back(Frame(station, WriteSingle, R::Calibration + Ch1, 0));
    round.push_back(Frame(station, WriteSingle, R::AnalogType + Ch1, 0x42));
    round.push_back(Frame(station, WriteSingle, R::InputEnable + Ch1, 1));
    round.push_back(Frame(station, WriteSingle, R::SensorType, 0x00));
    round.push_back(Frame(static_cast<std::uint8_t>(station + 1), ReadHolding, R::StationAddress, 1));
    return round;
}

BusPlayer::BusPlayer(Module& module, LineFaults& faults, PseudoTerminal& terminal, const StopSignals& stop,
                     std::chrono::milliseconds rest, bool log)
    : m_module(module), m_faults(faults), m_terminal(terminal), m_stop(stop), m_rest(rest), m_log(log)
{
}

void BusPlayer::Run()
{
    const auto gap = std::chrono::duration_cast<Clock::duration>(RtuLine::FrameGap(FramingOf(m_module.ActiveLine())));
    const std::vector<Module1::Bytes> round = PollingRound(m_module.ActiveLine().address);
    while (true) {
        for (const Module1::Bytes& request : round) {
            if (!Play(request) || !Pause(gap + Turnaround + m_faults.Options().latency))
                return;
            const SimTime now = SteadyNow();
            const auto answer = m_faults.Booting(now) ? std::nullopt : m_module.Serve(request, now);
            if (const auto reply = m_faults.Deliver(request, answer, now))
                if (!Play(*reply))
                    return;
            if (!Pause(gap + m_rest))
                return;
        }
    }
}

bool BusPlayer::Play(const Module1::Bytes& frame)
{
    m_terminal.Write(frame);
    if (m_log)
        std::fprintf(stderr, "bus %s\n", Module1::BytesToHexText(frame).c_str());
    return Pause(std::chrono::duration_cast<Clock::duration>(RtuLine::WireTime(FramingOf(m_module.ActiveLine()), static_cast<double>(frame.size()))));
}

bool BusPlayer::Pause(Clock::duration pause)
{
    const auto deadline = Clock::now() + pause;
    while (!m_stop.Requested()) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
        ppoll(nullptr, 0, &timeout, &m_stop.WaitMask());
    }
    return false;
}

}  // namespace Vk35Sim
