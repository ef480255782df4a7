#pragma once

#include <QString>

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

// The English form of a plural text for `n` ("1 module"), its %n still to fill; empty when the
// run speaks another language or the English forms cannot be loaded.
QString EnglishPlural(const char* context, const char* text, const char* disambiguation, int n);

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
