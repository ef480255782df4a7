#pragma once

#include "ctl/line/BlockReads.h"
#include "ctl/module/ModuleConfig.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

// A configuration register that holds a code the module cannot hold: an analog type outside
// its table, an enable of 42.
struct UnheldValue {
    std::size_t field;  // position in ConfigFields(), which names the channel
    std::uint16_t code;

    bool operator==(const UnheldValue&) const = default;
};

// The configuration registers among `registers` (by register) that hold what the module
// cannot, in ConfigFields() order.
std::vector<UnheldValue> UnheldValues(const std::map<std::uint16_t, std::uint16_t>& registers);
std::vector<UnheldValue> UnheldValues(const ModuleConfig& config);

// "CH1 analog_type: not in the module's list (code 65529)"
std::string UnheldText(const UnheldValue& unheld);

struct HeldRead {
    std::optional<std::map<std::uint16_t, std::uint16_t>> values;  // nothing when a read failed or reads disagreed
    bool disagreed = false;  // whole reads kept bringing other values: the line's doing, not the module's
};

// Reads `registers` whole. A value the module cannot hold is believed only when two whole
// reads bring it alike, since a reply garbled past its CRC brings one too: the registers are
// read whole again until two reads in a row agree, at most three reads in all.
HeldRead ReadHeld(BlockReader& reader, std::uint8_t function, const std::vector<std::uint16_t>& registers);

// Why a HeldRead brought nothing, in the language spoken when it is asked.
std::function<std::string()> WhyUnread(BlockReader& reader, const HeldRead& read);

}  // namespace Vk35Ctl
