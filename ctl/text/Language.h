#pragma once

#include <optional>
#include <string_view>

namespace Vk35Ctl {

enum class Language { English, Chinese };

// "en" or "zh_CN", as --lang names them; nothing for any other word.
std::optional<Language> LanguageNamed(std::string_view name);

// The first language of the locale's list (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG, as Qt
// reads them) that vk35ctl speaks: any Chinese is zh_CN; English when none is.
Language LocaleLanguage();

// Makes every later Tr speak `language`; false when its translation cannot be loaded.
bool Speak(Language language);

Language Spoken();

// Loads the English plural forms ("1 module") if the run speaks English and has not yet.
void NeedEnglishPlurals();

// While one lives, Tr gives the English source of every text: for texts inside machine output
// (JSON, records), which read the same bytes in every language.
class EnglishTexts {
public:
    EnglishTexts();
    ~EnglishTexts();
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

private:
    Language m_was;
};

// The language as an HTML page declares it: "en" or "zh-CN".
const char* HtmlLanguage();

}  // namespace Vk35Ctl
