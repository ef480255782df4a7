#include "sim/LineServer.h"

#include "sim/FrameLog.h"
#include "sim/SteadyTime.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace Vk35Sim {

namespace {

// The module's pause between the end of a request and the start of its reply.
constexpr auto Turnaround = std::chrono::milliseconds(3);

}  // namespace

LineServer::LineServer(Module& module, LineFaults& faults, PseudoTerminal& terminal, const StopSignals& stop,
                       ServeOptions options)
    : m_module(module), m_faults(faults), m_terminal(terminal), m_stop(stop), m_options(options)
{
}

void LineServer::Run()
{
    RequestBuffer request;
    std::array<std::uint8_t, RequestBuffer::Capacity> chunk{};
    Clock::time_point firstByte;
    Clock::time_point lastByte;
    while (true) {
        std::optional<Clock::time_point> end;
        if (request.InFrame())
            end = FrameEnd(request, firstByte, lastByte);
        const Wake wake = Wait(true, end);
        if (wake == Wake::Stop)
            return;
        // The deadline is asked before the waiting bytes are taken: woken late, with the next
        // request already readable, the silence that ends this frame has still passed.
        if (end && Clock::now() >= *end) {
            EndFrame(request);
            continue;
        }
        const std::size_t count = m_terminal.Read(chunk.data(), chunk.size());
        if (count == 0)
            continue;
        lastByte = Clock::now();
        if (!request.InFrame())
            firstByte = lastByte;
        request.Append(chunk.data(), count);
    }
}

void LineServer::EndFrame(RequestBuffer& request)
{
    if (request.Overflowed())
        Log("rx", {}, "(a frame longer than any request: dropped)");
    for (const Module1::Bytes& one : request.EndFrame())
        Answer(one);
}

LineServer::Wake LineServer::Wait(bool forInput, std::optional<Clock::time_point> deadline) const
{
    while (!m_stop.Requested()) {
        timespec timeout{};
        if (deadline) {
            const auto left = std::max(Clock::duration::zero(), *deadline - Clock::now());
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
            timeout.tv_sec = static_cast<time_t>(seconds.count());
            timeout.tv_nsec = static_cast<long>(std::chrono::nanoseconds(left - seconds).count());
        }
        pollfd master{m_terminal.MasterFd(), POLLIN, 0};
        const int ready = ppoll(&master, forInput ? 1 : 0, deadline ? &timeout : nullptr, &m_stop.WaitMask());
        if (ready > 0)
            return Wake::Input;
        if (ready == 0)
            return Wake::Deadline;
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "ppoll");
    }
    return Wake::Stop;
}

LineServer::Clock::time_point LineServer::FrameEnd(const RequestBuffer& request, Clock::time_point first,
                                                   Clock::time_point last) const
{
    // A pseudo-terminal delivers a request at once; paced, the module hears its last byte
    // only when the request's own time on the wire has passed. Garbage is not worth the
    // wait: it ends at the first silence.
    // Sent at another rate, the bytes last their own time on the wire; the module's receiver,
    // which takes a start bit among them for a character of its own, may still be reading
    // one for a character of its rate after their end.
    const LineSettings& line = m_module.ActiveLine();
    const auto lineRate = m_terminal.LineRate();
    const bool otherRate = lineRate && *lineRate != BaudRate(line);
    RtuLine::Framing sentAt = FramingOf(line);
    if (otherRate)
        sentAt.baud = *lineRate;
    auto lastHeard = last;
    if (m_options.pacing && !request.Overflowed())
        lastHeard = std::max(last, first + std::chrono::duration_cast<Clock::duration>(RtuLine::WireTime(sentAt, static_cast<double>(request.Size()))));
    if (otherRate)
        lastHeard += std::chrono::duration_cast<Clock::duration>(RtuLine::CharacterTime(FramingOf(line)));
    return lastHeard + std::chrono::duration_cast<Clock::duration>(RtuLine::FrameGap(FramingOf(line)));
}

void LineServer::Answer(const Module1::Bytes& request)
{
    // A restart or reset changes the settings only after its echo, which goes out with these.
    const LineSettings line = m_module.ActiveLine();
    // The adapter's echo comes whatever the module makes of the request.
    if (m_faults.Options().echo) {
        m_terminal.Write(request);
        Log("tx", request, "(echo)");
    }
    const auto lineRate = m_terminal.LineRate();
    if (lineRate != BaudRate(line)) {
        Log("rx", request, "(the line is not at the module's baud rate: no reply)");
        return;
    }
    const SimTime now = SteadyNow();
    if (m_faults.Booting(now)) {
        Log("rx", request, "(still powering up: no reply)");
        return;
    }
    Log("rx", request);
    if (const auto reply = m_faults.Deliver(request, m_module.Serve(request, now), now))
        Send(*reply, line, m_faults.Options().latency);
}

void LineServer::Send(const Module1::Bytes& reply, const LineSettings& line, Clock::duration delay)
{
    if (delay > Clock::duration::zero() && Wait(false, Clock::now() + delay) == Wake::Stop)
        return;
    if (!m_options.pacing) {
        m_terminal.Write(reply);
        Log("tx", reply);
        return;
    }
    // Each byte reaches the far side once its last stop bit is on the wire.
    const auto start = Clock::now() + Turnaround;
    const auto perByte = std::chrono::duration_cast<Clock::duration>(RtuLine::CharacterTime(FramingOf(line)));
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if (Wait(false, start + perByte * static_cast<int>(i + 1)) == Wake::Stop)
            return;
        // A port closed or moved to another rate in the middle would not hear the rest.
        if (m_terminal.LineRate() != BaudRate(line)) {
            Log("tx", reply, "(the line left the module's baud rate: rest of the reply dropped)");
            return;
        }
        m_terminal.Write({reply[i]});
    }
    Log("tx", reply);
}

void LineServer::Log(const char* direction, const Module1::Bytes& frame, const char* note) const
{
    if (m_options.log)
        LogFrame(direction, frame, note);
}

}  // namespace Vk35Sim
