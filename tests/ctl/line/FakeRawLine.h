#pragma once

#include "ctl/line/RawLine.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A scripted line behind the raw-line seam, on a clock of its own: what the line carries and
// when, and what was sent on it. Time moves only while the code under test waits or sends, so
// a script of seconds runs at once and the same way every time.
class FakeRawLine : public Vk35Ctl::RawLine {
public:
    // Bytes that become readable `at` after a moment: the script's start for traffic, the
    // end of a request on the line for what answers it.
    struct Piece {
        Clock::duration at;
        Module1::Bytes bytes;
    };
    // What the line carries in answer to a request sent at the settings opened: a module, an
    // adapter that echoes, a second module, or nothing.
    using Answers = std::function<std::vector<Piece>(const Module1::Bytes& request, const Vk35Ctl::Line& line)>;

    explicit FakeRawLine(Answers answers = {}) : m_answers(std::move(answers)) {}

    // Traffic nobody sent on this line: another master, a flood.
    void Carry(const std::vector<Piece>& traffic)
    {
        for (const Piece& piece : traffic)
            m_pending.emplace(m_start + piece.at, piece.bytes);
    }
    // From `at` after the start the port fails, as when an adapter is pulled out.
    void HangUpAt(Clock::duration at) { m_hangUp = m_start + at; }

    const std::vector<Module1::Bytes>& Sent() const { return m_sent; }
    const std::vector<Vk35Ctl::Line>& Opened() const { return m_opened; }
    Clock::duration Elapsed() const { return m_now - m_start; }

    std::string Open(const std::string&, const Vk35Ctl::Line& line, Access access) override
    {
        m_opened.push_back(line);
        m_line = line;
        m_access = access;
        m_droppedOnOpen = Discard();
        return {};
    }
    void Close() override {}
    const Vk35Ctl::Line& Settings() const override { return m_line; }

    std::size_t Discard() override
    {
        std::size_t dropped = 0;
        const auto due = m_pending.upper_bound(m_now);
        for (auto piece = m_pending.begin(); piece != due; ++piece)
            dropped += piece->second.size();
        m_pending.erase(m_pending.begin(), due);
        return dropped;
    }
    std::size_t DroppedOnOpen() const override { return m_droppedOnOpen; }

    bool Send(const Module1::Bytes& bytes) override
    {
        if (m_access == Access::Listen || HungUpBy(m_now))
            return false;
        m_sent.push_back(bytes);
        m_now += std::chrono::duration_cast<Clock::duration>(
            RtuLine::WireTime(Vk35Ctl::FramingOf(m_line), static_cast<double>(bytes.size())));
        if (m_answers)
            for (const Piece& piece : m_answers(bytes, m_line))
                m_pending.emplace(m_now + piece.at, piece.bytes);
        return true;
    }

    Wait ReadSome(Module1::Bytes& into, std::size_t room, Clock::duration timeout) override
    {
        const auto until = m_now + std::max(timeout, Clock::duration::zero());
        const auto next = m_pending.empty() ? std::optional<Clock::time_point>{}
                                            : std::optional{std::max(m_pending.begin()->first, m_now)};
        if (m_hangUp && *m_hangUp <= until && (!next || *m_hangUp <= *next)) {
            m_now = std::max(m_now, *m_hangUp);
            return Wait::Failed;
        }
        if (!next || *next > until) {
            m_now = until;
            return Wait::Silence;
        }
        m_now = *next;
        const std::size_t before = into.size();
        while (!m_pending.empty() && m_pending.begin()->first <= m_now && into.size() - before < room) {
            Module1::Bytes& bytes = m_pending.begin()->second;
            const std::size_t taken = std::min(bytes.size(), room - (into.size() - before));
            into.insert(into.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
            if (bytes.empty())
                m_pending.erase(m_pending.begin());
        }
        return Wait::Bytes;
    }

    Clock::time_point Now() const override { return m_now; }

private:
    bool HungUpBy(Clock::time_point time) const { return m_hangUp && *m_hangUp <= time; }

    Answers m_answers;
    // Far from the clock's zero, so that a time before the start is still a time.
    const Clock::time_point m_start = Clock::time_point{} + std::chrono::hours(1);
    Clock::time_point m_now = m_start;
    std::optional<Clock::time_point> m_hangUp;
    std::multimap<Clock::time_point, Module1::Bytes> m_pending;
    Vk35Ctl::Line m_line;
    Access m_access = Access::Talk;
    std::vector<Module1::Bytes> m_sent;
    std::vector<Vk35Ctl::Line> m_opened;
    std::size_t m_droppedOnOpen = 0;
};
