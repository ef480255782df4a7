#pragma once

#include <ostream>
#include <string_view>
#include <vector>

namespace Vk35Ctl {

// Takes `--lang zh_CN|en` out of the arguments, wherever it stands, and makes the run speak it,
// or the locale's language without it. The exit status of a refusal (told on `err`), 0 when
// the language is chosen.
int ChooseLanguage(std::vector<std::string_view>& args, std::ostream& err);

}  // namespace Vk35Ctl
