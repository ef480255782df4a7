#pragma once

#include "ctl/text/Language.h"

#include <concepts>
#include <string>
#include <utility>

namespace Vk35Ctl {

// A text that a person reads in the run's language and a record or a script reads in English.
struct Said {
    std::string english;
    std::string shown;

    // The form for the language Tr speaks now: inside InBoth, the one being built.
    const std::string& Now() const { return Spoken() == Language::English ? english : shown; }
};

// Says what `make` builds twice: as the run speaks, and with every Tr in it English.
template <std::invocable Make>
Said InBoth(Make&& make)
{
    std::string shown = make();
    const EnglishTexts english;
    return {make(), std::move(shown)};
}

// A text that was said in both languages when it was made.
inline Said InBoth(const Said& said)
{
    return said;
}

}  // namespace Vk35Ctl
