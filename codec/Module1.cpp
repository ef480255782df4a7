#include "codec/Module1.h"

#include <algorithm>

namespace Module1 {

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::uint8_t> ParseHexByte(std::string_view piece)
{
    if (piece.empty())
        return std::nullopt;
    int value = 0;
    for (char c : piece) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
        if (value > 0xFF)
            return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::optional<Bytes> HexTextToBytes(std::string_view text, std::string_view Delimiter)
{
    const std::string_view rest = TrimBlanks(text);
    if (rest.empty() || Delimiter.empty())
        return std::nullopt;

    Bytes bytes;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = rest.find(Delimiter, start);
        const auto byte = ParseHexByte(rest.substr(start, end == std::string_view::npos ? end : end - start));
        if (!byte)
            return std::nullopt;
        bytes.push_back(*byte);
        if (end == std::string_view::npos)
            return bytes;
        start = end + Delimiter.size();
    }
}

std::string BytesToHexText(const Bytes& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

void Crc16(const Bytes& Data, int Nums, std::uint8_t& crcL, std::uint8_t& crcH)
{
    std::uint16_t crc = 0xFFFF;
    const auto count = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(Nums, 0)), 0, Data.size());
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= Data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    crcL = static_cast<std::uint8_t>(crc & 0xFF);
    crcH = static_cast<std::uint8_t>(crc >> 8);
}

bool CheckFrameCrc(const Bytes& Data, int Nums)
{
    if (Nums < 3 || static_cast<std::size_t>(Nums) > Data.size())
        return false;
    std::uint8_t crcL = 0;
    std::uint8_t crcH = 0;
    Crc16(Data, Nums - 2, crcL, crcH);
    return crcL == Data[Nums - 2] && crcH == Data[Nums - 1];
}

Bytes AppendCrc(Bytes bytes)
{
    std::uint8_t crcL = 0;
    std::uint8_t crcH = 0;
    Crc16(bytes, static_cast<int>(bytes.size()), crcL, crcH);
    bytes.push_back(crcL);
    bytes.push_back(crcH);
    return bytes;
}

}  // namespace Module1
