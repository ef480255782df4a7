#pragma once

#include "ctl/line/ModbusMaster.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A scripted module behind the master seam: registers that read back what was written,
// and the faults a test asks for.
class FakeModbusMaster : public Vk35Ctl::ModbusMaster {
public:
    static constexpr std::uint8_t IllegalDataAddress = 0x02;
    static constexpr std::uint8_t IllegalDataValue = 0x03;

    std::map<std::uint16_t, std::uint16_t> registers;
    std::set<std::uint16_t> refused;  // writes answered with exception 03
    std::set<std::uint16_t> ignored;  // writes echoed but not kept
    int answersLeft = 1 << 30;        // exchanges answered before the module falls silent
    // What the line loses of the next exchanges, one entry each, in order: a lost request is
    // never carried out, a lost reply is.
    enum class Lost { Nothing, Request, Reply };
    std::deque<Lost> lost;
    // How a read of more than one register is answered, when the module keeps such reads apart.
    std::optional<Vk35Ctl::Outcome> blockAnswer;

    std::vector<std::pair<std::uint16_t, std::uint16_t>> reads;  // first register and count, as asked

    std::vector<Vk35Ctl::Line> opened;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> written;

    std::string Open(const std::string&, const Vk35Ctl::Line& line) override
    {
        opened.push_back(line);
        return {};
    }
    void Close() override {}

    Vk35Ctl::Outcome Read(std::uint8_t, std::uint8_t, std::uint16_t first, std::uint16_t count,
                          std::vector<std::uint16_t>& values) override
    {
        reads.emplace_back(first, count);
        if (answersLeft-- <= 0 || Next() == Lost::Request)
            return {Vk35Ctl::Failure::NoReply};
        if (m_lostNow == Lost::Reply)
            return {Vk35Ctl::Failure::NoReply};
        if (count > 1 && blockAnswer)
            return *blockAnswer;
        values.clear();
        for (std::uint16_t reg = first; reg < first + count; ++reg) {
            const auto found = registers.find(reg);
            if (found == registers.end())
                return {Vk35Ctl::Failure::Exception, IllegalDataAddress};
            values.push_back(found->second);
        }
        return {};
    }

    Vk35Ctl::Outcome Write(std::uint8_t, std::uint16_t reg, std::uint16_t value) override
    {
        if (answersLeft-- <= 0 || Next() == Lost::Request)
            return {Vk35Ctl::Failure::NoReply};
        written.emplace_back(reg, value);
        if (refused.count(reg))
            return {Vk35Ctl::Failure::Exception, IllegalDataValue};
        if (!ignored.count(reg))
            registers[reg] = value;
        if (m_lostNow == Lost::Reply)
            return {Vk35Ctl::Failure::NoReply};
        return {};
    }

private:
    Lost Next()
    {
        m_lostNow = Lost::Nothing;
        if (!lost.empty()) {
            m_lostNow = lost.front();
            lost.pop_front();
        }
        return m_lostNow;
    }

    Lost m_lostNow = Lost::Nothing;
};
