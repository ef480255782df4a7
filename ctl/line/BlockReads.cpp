/*
 * Reads a set of Modbus registers in as few requests as it can. RunsOf merges the wanted addresses
 * into runs, and BlockReader::Read reads each run through ReadRun. A run the module refuses as a
 * block is read one wanted register at a time. The refusal is remembered in m_oneByOne by function
 * and first address, so later reads on the same reader go straight to single reads.
 */
#include "ctl/line/BlockReads.h"

#include "ctl/text/Tr.h"

#include <algorithm>
#include <cstdio>

namespace Vk35Ctl {

namespace {

// A Modbus reply holds at most 125 registers.
constexpr std::uint16_t MostInOneRequest = 125;

constexpr std::uint8_t IllegalDataAddress = 0x02;
constexpr std::uint8_t IllegalDataValue = 0x03;

// A module that keeps a run apart says so with exception 02 or 03, or says nothing at all.
bool RefusedAsABlock(const Outcome& outcome)
{
    return ModuleSilent(outcome.failure)
           || (outcome.failure == Failure::Exception
               && (outcome.exceptionCode == IllegalDataAddress || outcome.exceptionCode == IllegalDataValue));
}

std::string RunText(const RegisterRun& run)
{
    char text[40];
    // Example: a run of 5 registers starting at 0x0010 prints as 0x0010-0x0014.
    std::snprintf(text, sizeof text, "0x%04X-0x%04X", run.first, run.first + run.count - 1);
    return text;
}

}  // namespace

std::vector<RegisterRun> RunsOf(std::vector<std::uint16_t> registers, std::uint16_t bridged)
{
    std::sort(registers.begin(), registers.end());
    // With the list sorted and free of duplicates, each register lies above the last run's end, so
    // reg - next counts the unasked registers in between.
    registers.erase(std::unique(registers.begin(), registers.end()), registers.end());
    std::vector<RegisterRun> runs;
    for (const std::uint16_t reg : registers) {
        if (!runs.empty()) {
            RegisterRun& last = runs.back();
            const std::uint32_t next = std::uint32_t{last.first} + last.count;
            const std::uint32_t grown = std::uint32_t{reg} - last.first + 1;
            // Example with bridged 2: registers 10, 11 and 14 become one run of 5 from 10, reading
            // 12 and 13 unasked. Had 15 stood in place of 14, it would start a new run. A run
            // never grows past 125.
            if (reg - next <= bridged && grown <= MostInOneRequest) {
                last.count = static_cast<std::uint16_t>(grown);
                continue;
            }
        }
        runs.push_back({reg, 1});
    }
    return runs;
}

BlockReader::BlockReader(ModuleLink& link, std::ostream* notes) : m_link(link), m_notes(notes)
{
}

std::optional<std::map<std::uint16_t, std::uint16_t>> BlockReader::Read(std::uint8_t function,
                                                                        const std::vector<std::uint16_t>& registers)
{
    // Registers the module would not give in a block are still read through, one at a time;
    // bridging a register nobody asked for costs two characters, a request some twenty.
    constexpr std::uint16_t Bridged = 2;
    std::map<std::uint16_t, std::uint16_t> values;
    for (const RegisterRun& run : RunsOf(registers, Bridged))
        if (!ReadRun(function, run, registers, values))
            return std::nullopt;
    return values;
}

bool BlockReader::ReadRun(std::uint8_t function, const RegisterRun& run, const std::vector<std::uint16_t>& wanted,
                          std::map<std::uint16_t, std::uint16_t>& values)
{
    const auto key = std::make_pair(function, run.first);
    // A one-register run skips the block attempt and is read by the loop below.
    if (run.count > 1 && !m_oneByOne.count(key)) {
        if (const auto block = m_link.Read(function, run.first, run.count)) {
            for (std::uint16_t i = 0; i < run.count; ++i)
                values[static_cast<std::uint16_t>(run.first + i)] = (*block)[i];
            return true;
        }
        if (!RefusedAsABlock(m_link.LastOutcome()))
            return false;
        m_oneByOne.insert(key);
        if (m_notes)
            *m_notes << "vk35ctl: "
                     << Tr("vk35ctl", "%1; reading %2 one register at a time").arg(m_link.LastError()).arg(RunText(run))
                     << "\n";
    }
    for (const std::uint16_t reg : wanted) {
        // Only wanted registers of this run that are not yet read are fetched, so a register
        // listed twice in wanted is read once.
        if (reg < run.first || reg >= run.first + run.count || values.count(reg))
            continue;
        const auto one = m_link.Read(function, reg, 1);
        if (!one)
            return false;
        values[reg] = one->front();
    }
    return true;
}

}  // namespace Vk35Ctl
