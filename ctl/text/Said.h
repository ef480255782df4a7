#pragma once

#include "ctl/text/Language.h"

#include <string>
#include <utility>

namespace Vk35Ctl {

// A text that a person reads in the run's language and a record or a script reads in English.
struct Said {
    std::string english;
    std::string shown;
};

// Says what `make` builds twice: as the run speaks, and with every Tr in it English.
template <typename Make>
Said InBoth(Make&& make)
{
    std::string shown = make();
    const EnglishTexts english;
    return {make(), std::move(shown)};
}

}  // namespace Vk35Ctl
