#include "ctl/text/Tr.h"

#include "ctl/text/Language.h"

#include <QCoreApplication>

#include <map>
#include <optional>
#include <set>

namespace Vk35Ctl {

namespace {

// The number of a placeholder at `at` ("%7", "%12") and its length, as QString::arg reads one.
std::optional<std::pair<int, qsizetype>> PlaceholderAt(const QString& text, qsizetype at)
{
    if (text[at] != u'%' || at + 1 >= text.size() || !text[at + 1].isDigit())
        return std::nullopt;
    int number = text[at + 1].digitValue();
    qsizetype length = 2;
    if (at + 2 < text.size() && text[at + 2].isDigit()) {
        number = number * 10 + text[at + 2].digitValue();
        length = 3;
    }
    if (number == 0)
        return std::nullopt;
    return std::pair{number, length};
}

}  // namespace

QString TrText::q() const
{
    if (m_values.isEmpty())
        return m_text;
    std::set<int> numbers;
    for (qsizetype at = 0; at < m_text.size(); ++at)
        if (const auto placeholder = PlaceholderAt(m_text, at))
            numbers.insert(placeholder->first);
    std::map<int, const QString*> valueOf;
    auto value = m_values.cbegin();
    for (auto number = numbers.cbegin(); number != numbers.cend() && value != m_values.cend(); ++number, ++value)
        valueOf[*number] = &*value;

    QString filled;
    filled.reserve(m_text.size());
    for (qsizetype at = 0; at < m_text.size();) {
        const auto placeholder = PlaceholderAt(m_text, at);
        if (placeholder && valueOf.contains(placeholder->first)) {
            filled += *valueOf.at(placeholder->first);
            at += placeholder->second;
        } else {
            filled += m_text[at++];
        }
    }
    return filled;
}

TrText Tr(const char* context, const char* text, const char* disambiguation, int n)
{
    if (n >= 0)
        if (QString plural = EnglishPlural(context, text, disambiguation, n); !plural.isEmpty())
            return TrText(plural.replace(QStringLiteral("%n"), QString::number(n)));
    return TrText(QCoreApplication::translate(context, text, disambiguation, n));
}

}  // namespace Vk35Ctl
