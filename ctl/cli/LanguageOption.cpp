/*
 * Takes --lang and its value out of the arguments before parsing, then makes the run speak the
 * chosen language, or the locale's if none was chosen, falling back to English.
 */
#include "ctl/cli/LanguageOption.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/text/Language.h"
#include "ctl/text/Tr.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Vk35Ctl {

int ChooseLanguage(std::vector<std::string_view>& args, std::ostream& err)
{
    std::optional<Language> chosen;
    std::optional<std::string> refused;
    // Only the first --lang is taken out; any later one stays among the arguments.
    const auto option = std::find(args.begin(), args.end(), std::string_view("--lang"));
    if (option != args.end()) {
        // A --lang at the end has an empty value for LanguageNamed to judge.
        const bool hasValue = option + 1 != args.end();
        const std::string_view value = hasValue ? *(option + 1) : std::string_view();
        chosen = LanguageNamed(value);
        if (!chosen)
            refused = std::string(value);
        args.erase(option, hasValue ? option + 2 : option + 1);
    }
    // The locale's language speaks a refusal of --lang too.
    const Language language = chosen.value_or(LocaleLanguage());
    // A language that cannot be spoken falls back to English.
    if (!Speak(language))
        Speak(Language::English);
    if (refused) {
        err << "vk35ctl: " << Tr("vk35ctl", "--lang is zh_CN or en, not \"%1\"").arg(*refused) << "\n"
            << Tr("vk35ctl", "See vk35ctl --help.") << "\n";
        return ExitCode::Usage;
    }
    return 0;
}

}  // namespace Vk35Ctl
