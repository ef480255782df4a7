#pragma once

#include <iconv.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace Vk35Ctl {

// The character set the locale says the terminal reads, when it is not UTF-8: "GB18030" under
// zh_CN.GB18030. Empty for UTF-8, and for the C locale, which names no real terminal's set and
// under which the text has always gone out as UTF-8.
std::string TerminalCharset();

// Passes UTF-8 on to `target` in `charset` as it is written, holding back only a character
// whose bytes have not all come yet. A character the set lacks is written as '?', and so is
// each byte that is no UTF-8.
class CharsetWriter final : public std::streambuf {
public:
    CharsetWriter(std::streambuf& target, const std::string& charset);
    ~CharsetWriter() override;
    CharsetWriter(const CharsetWriter&) = delete;
    CharsetWriter& operator=(const CharsetWriter&) = delete;

    // False when the system cannot convert into `charset`: the text is then passed on as it is.
    bool Converts() const { return m_convert != reinterpret_cast<iconv_t>(-1); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

private:
    void Pass();

    std::streambuf& m_target;
    iconv_t m_convert;
    std::string m_pending;  // the start of a character still to come
};

// Where vk35ctl writes: what a person reads in the terminal's character set, converted here
// once for every command; machine output (JSON, CSV) on standard output as it is, UTF-8.
class TerminalText {
public:
    TerminalText(std::ostream& out, std::ostream& err);
    ~TerminalText();
    TerminalText(const TerminalText&) = delete;
    TerminalText& operator=(const TerminalText&) = delete;

    std::ostream& Shown() { return m_shown ? *m_shown : m_out; }
    std::ostream& Err() { return m_err ? *m_err : m_errOut; }
    std::ostream& Machine() { return m_out; }

private:
    std::ostream& m_out;
    std::ostream& m_errOut;
    std::unique_ptr<CharsetWriter> m_shownWriter;
    std::unique_ptr<CharsetWriter> m_errWriter;
    std::unique_ptr<std::ostream> m_shown;
    std::unique_ptr<std::ostream> m_err;
};

}  // namespace Vk35Ctl
