#pragma once

#include <QString>

#include <cstdio>
#include <string>

namespace Vk35Ctl {

// A figure with one decimal, as the doctor's reports print it.
inline std::string Fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

inline QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace Vk35Ctl
