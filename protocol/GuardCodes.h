#pragma once

#include <cstdint>

// The two values the module demands before it acts on a restart or a reset of its
// communication parameters. The tool and the simulated module both take them from here.
namespace GuardCodes {

inline constexpr std::uint16_t RestartCode = 0x55AA;  // written to register 0x0025
inline constexpr std::uint16_t ResetCode = 0xA55A;    // written to register 0x0109 within 2 s of power-up

}  // namespace GuardCodes
