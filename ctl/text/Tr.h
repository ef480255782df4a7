#pragma once

#include <QString>
#include <QStringList>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace Vk35Ctl {

// A sentence a person reads, in the language of the run, with its %1, %2... still to fill.
// The values are kept and put in at once when the text is read, so a value that itself holds
// "%2" (a path, a port's name) is never taken for a place of a later value.
class TrText {
public:
    explicit TrText(QString text) : m_text(std::move(text)) {}

    TrText arg(const QString& value) const
    {
        TrText filled = *this;
        filled.m_values.append(value);
        return filled;
    }
    TrText arg(std::string_view value) const { return arg(QString::fromUtf8(value.data(), qsizetype(value.size()))); }
    TrText arg(const std::string& value) const { return arg(std::string_view(value)); }
    TrText arg(const char* value) const { return arg(std::string_view(value)); }
    template <std::integral Number>
    TrText arg(Number value) const
    {
        return arg(QString::number(value));
    }

    std::string str() const { return q().toStdString(); }
    operator std::string() const { return str(); }
    // The lowest placeholder takes the first value, the next lowest the second, as QString::arg.
    QString q() const;

private:
    QString m_text;
    QStringList m_values;
};

inline std::ostream& operator<<(std::ostream& out, const TrText& text)
{
    return out << text.str();
}

inline std::string operator+(const std::string& left, const TrText& right)
{
    return left + right.str();
}

inline std::string operator+(const TrText& left, const std::string& right)
{
    return left.str() + right;
}

// The text in the run's language. Shaped as QCoreApplication::translate so that lupdate reads
// every call (the build names Tr as its alias); `n` fills %n and picks the plural form.
TrText Tr(const char* context, const char* text, const char* disambiguation = nullptr, int n = -1);

}  // namespace Vk35Ctl
