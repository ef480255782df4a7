#pragma once

#include <string>

namespace Vk35Ctl {

// The system's words for `error` in the language Tr speaks now. strerror follows the locale,
// so a Chinese desktop's English text (machine output, or --lang en) would carry Chinese words.
std::string ErrnoText(int error);

}  // namespace Vk35Ctl
