#pragma once

#include "ctl/line/ModuleLink.h"

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace Vk35Ctl {

// Registers read in one request.
struct RegisterRun {
    std::uint16_t first;
    std::uint16_t count;

    bool operator==(const RegisterRun&) const = default;
};

// The requests that read `registers` (in any order, repeats allowed): each run of registers
// that lie together is one request, reading through a gap of up to `bridged` registers.
std::vector<RegisterRun> RunsOf(std::vector<std::uint16_t> registers, std::uint16_t bridged);

// Reads registers a run at a time. Where the module refuses a run (exception 02 or 03) or
// leaves it unanswered, that run is read one register at a time for as long as the reader
// lives, which is one command.
class BlockReader {
public:
    // `notes`, when given, hears once of each run read one register at a time.
    explicit BlockReader(ModuleLink& link, std::ostream* notes = nullptr);

    // The value of every register asked for; nothing when an exchange failed (the link
    // tells which).
    std::optional<std::map<std::uint16_t, std::uint16_t>> Read(std::uint8_t function,
                                                               const std::vector<std::uint16_t>& registers);

    ModuleLink& Link() { return m_link; }

private:
    bool ReadRun(std::uint8_t function, const RegisterRun& run, const std::vector<std::uint16_t>& wanted,
                 std::map<std::uint16_t, std::uint16_t>& values);

    ModuleLink& m_link;
    std::ostream* m_notes;
    std::set<std::pair<std::uint8_t, std::uint16_t>> m_oneByOne;  // function and first register of a run
};

}  // namespace Vk35Ctl
