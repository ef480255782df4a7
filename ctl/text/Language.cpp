#include "ctl/text/Language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace Vk35Ctl {

namespace {

Language spoken = Language::English;
bool chineseInstalled = false;

QTranslator& Chinese()
{
    static QTranslator translator;
    return translator;
}

bool IsCLocale(const QString& name)
{
    return name == QLatin1String("C") || name == QLatin1String("POSIX") || name.startsWith(QLatin1String("C."));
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
    // Any other language, and a name Qt does not know, is passed over for the next one of the
    // list, as gettext passes it over. Qt reads an unknown name ("xx") as the C locale and lists
    // "C" after it: that "C" is no choice of the user's.
    bool passingOverUnknown = false;
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Chinese)
            return Language::Chinese;
        if (language == QLocale::English)
            return Language::English;
        if (language == QLocale::C && !IsCLocale(name)) {
            passingOverUnknown = true;
            continue;
        }
        if (language == QLocale::C && !passingOverUnknown)
            return Language::English;
        if (language != QLocale::C)
            passingOverUnknown = false;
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

QString EnglishPlural(const char* context, const char* text, const char* disambiguation, int n)
{
    if (spoken != Language::English)
        return {};
    // English needs a translation only to say "1 module": it is loaded at the first plural, and
    // asked directly, so that it serves without an application object too. Should it fail to
    // load, the source's own "module(s)" still reads.
    static QTranslator english;
    static const bool loaded = english.load(QStringLiteral(":/i18n/vk35ctl_en.qm"));
    return loaded ? english.translate(context, text, disambiguation, n) : QString();
}

}  // namespace Vk35Ctl
