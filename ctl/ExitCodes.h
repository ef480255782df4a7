#pragma once

namespace Vk35Ctl::ExitCode {

inline constexpr int Done = 0;
inline constexpr int Differs = 1;  // a verification failed, a value was refused, or configurations differ
inline constexpr int Usage = 2;
inline constexpr int Communication = 3;

}  // namespace Vk35Ctl::ExitCode
