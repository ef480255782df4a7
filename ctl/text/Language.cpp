#include "ctl/text/Language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace Vk35Ctl {

namespace {

Language spoken = Language::English;
bool pluralsLoaded = false;
bool chineseInstalled = false;

QTranslator& Chinese()
{
    static QTranslator translator;
    return translator;
}

}  // namespace

std::optional<Language> LanguageNamed(std::string_view name)
{
    if (name == "en")
        return Language::English;
    if (name == "zh_CN")
        return Language::Chinese;
    return std::nullopt;
}

Language LocaleLanguage()
{
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Chinese)
            return Language::Chinese;
        if (language == QLocale::English || language == QLocale::C)
            return Language::English;
    }
    return Language::English;
}

bool Speak(Language language)
{
    if (chineseInstalled && language == Language::English) {
        QCoreApplication::removeTranslator(&Chinese());
        chineseInstalled = false;
    }
    if (!chineseInstalled && language == Language::Chinese) {
        if (Chinese().isEmpty() && !Chinese().load(QStringLiteral(":/i18n/vk35ctl_zh_CN.qm")))
            return false;
        if (!QCoreApplication::installTranslator(&Chinese()))
            return false;
        chineseInstalled = true;
    }
    spoken = language;
    return true;
}

EnglishTexts::EnglishTexts() : m_was(spoken)
{
    Speak(Language::English);
}

EnglishTexts::~EnglishTexts()
{
    Speak(m_was);
}

Language Spoken()
{
    return spoken;
}

const char* HtmlLanguage()
{
    return spoken == Language::Chinese ? "zh-CN" : "en";
}

void NeedEnglishPlurals()
{
    if (spoken != Language::English || pluralsLoaded)
        return;
    // English needs a translation only to say "1 module", so it is loaded at its first plural;
    // should it fail, the source's own "module(s)" still reads.
    pluralsLoaded = true;
    static QTranslator english;
    if (english.load(QStringLiteral(":/i18n/vk35ctl_en.qm")))
        QCoreApplication::installTranslator(&english);
}

}  // namespace Vk35Ctl
