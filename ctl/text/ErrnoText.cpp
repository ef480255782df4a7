#include "ctl/text/ErrnoText.h"

#include "ctl/text/Language.h"

#include <cstring>

namespace Vk35Ctl {

std::string ErrnoText(int error)
{
    if (Spoken() == Language::English)
        if (const char* english = ::strerrordesc_np(error))
            return english;
    return std::strerror(error);
}

}  // namespace Vk35Ctl
