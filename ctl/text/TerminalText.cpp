#include "ctl/text/TerminalText.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

namespace Vk35Ctl {

namespace {

const iconv_t NoConversion = reinterpret_cast<iconv_t>(-1);

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

std::string TerminalCharset()
{
    // Asked of the environment's locale directly, whatever the program has set for itself.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (!locale)
        return {};
    const std::string charset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    const std::string named = UpperCase(charset);
    if (named == "UTF-8" || named == "UTF8" || named == "ANSI_X3.4-1968")
        return {};
    return charset;
}

CharsetWriter::CharsetWriter(std::streambuf& target, const std::string& charset)
    : m_target(target), m_convert(::iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8"))
{
}

CharsetWriter::~CharsetWriter()
{
    // A character cut short at the very end is no character.
    for (std::size_t i = 0; i < m_pending.size(); ++i)
        m_target.sputc('?');
    m_target.pubsync();
    if (Converts())
        ::iconv_close(m_convert);
}

CharsetWriter::int_type CharsetWriter::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    m_pending.push_back(traits_type::to_char_type(c));
    Pass();
    return c;
}

std::streamsize CharsetWriter::xsputn(const char* text, std::streamsize size)
{
    m_pending.append(text, static_cast<std::size_t>(size));
    Pass();
    return size;
}

int CharsetWriter::sync()
{
    return m_target.pubsync();
}

void CharsetWriter::Pass()
{
    if (!Converts()) {
        m_target.sputn(m_pending.data(), static_cast<std::streamsize>(m_pending.size()));
        m_pending.clear();
        return;
    }
    char* in = m_pending.data();
    std::size_t inLeft = m_pending.size();
    std::array<char, 1024> converted{};
    while (inLeft > 0) {
        char* out = converted.data();
        std::size_t outLeft = converted.size();
        const std::size_t result = ::iconv(m_convert, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        m_target.sputn(converted.data(), out - converted.data());
        if (result != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        if (error == EINVAL)
            break;  // the rest of the character comes with the next write
        m_target.sputc('?');
        ++in;
        --inLeft;
    }
    m_pending.erase(0, static_cast<std::size_t>(in - m_pending.data()));
}

TerminalText::TerminalText(std::ostream& out, std::ostream& err) : m_out(out), m_errOut(err)
{
    const std::string charset = TerminalCharset();
    if (charset.empty())
        return;
    m_shownWriter = std::make_unique<CharsetWriter>(*out.rdbuf(), charset);
    m_errWriter = std::make_unique<CharsetWriter>(*err.rdbuf(), charset);
    if (!m_shownWriter->Converts() || !m_errWriter->Converts()) {
        m_shownWriter.reset();
        m_errWriter.reset();
        return;
    }
    m_shown = std::make_unique<std::ostream>(m_shownWriter.get());
    m_err = std::make_unique<std::ostream>(m_errWriter.get());
    // As the standard streams do: what was printed comes out before an error about it.
    m_err->tie(m_shown.get());
    m_err->setf(std::ios::unitbuf);
}

TerminalText::~TerminalText()
{
    if (m_shown)
        m_shown->flush();
    if (m_err)
        m_err->flush();
}

}  // namespace Vk35Ctl
