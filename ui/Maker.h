#pragma once

// Who makes the module: shown in the window caption and on the splash.
namespace Maker {

inline constexpr char CompanyName[] = "示例仪表有限公司";
inline constexpr char WebAddress[] = "www.example.com";

}  // namespace Maker
