#pragma once

#include <string_view>

// Every text a command button shows when it refuses to send.
namespace Prompts {

inline constexpr std::string_view ChooseChannel = "请先选择通道";
inline constexpr std::string_view ChooseFirst = "请先选择\r\n";

// A value outside these ranges has no encoding in its register, so it is refused rather
// than cut down to fit: a cut station byte would reach another module, or every module.
inline constexpr std::string_view StationRange = "站地址应为 0~255";
inline constexpr std::string_view NewStationRange = "站地址设置值应为 0~65535";
inline constexpr std::string_view UpperLimitRange = "物理量上限应为 -3276.8~3276.7";
inline constexpr std::string_view LowerLimitRange = "物理量下限应为 -3276.8~3276.7";
inline constexpr std::string_view CalibrationRange = "满量程校准值应为 -3276.8~3276.7";

}  // namespace Prompts
