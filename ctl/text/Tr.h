#pragma once

#include <QString>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace Vk35Ctl {

// A sentence a person reads, in the language of the run, with its %1, %2... still to fill.
class TrText {
public:
    explicit TrText(QString text) : m_text(std::move(text)) {}

    TrText arg(const QString& value) const { return TrText(m_text.arg(value)); }
    TrText arg(std::string_view value) const { return arg(QString::fromUtf8(value.data(), qsizetype(value.size()))); }
    TrText arg(const std::string& value) const { return arg(std::string_view(value)); }
    TrText arg(const char* value) const { return arg(std::string_view(value)); }
    template <std::integral Number>
    TrText arg(Number value) const
    {
        if constexpr (std::is_signed_v<Number>)
            return TrText(m_text.arg(qlonglong(value)));
        else
            return TrText(m_text.arg(qulonglong(value)));
    }

    std::string str() const { return m_text.toStdString(); }
    operator std::string() const { return str(); }
    const QString& q() const { return m_text; }

private:
    QString m_text;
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
