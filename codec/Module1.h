#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The frame codec: hex text <-> bytes, CRC-16/MODBUS, and the check of a received frame.
namespace Module1 {

using Bytes = std::vector<std::uint8_t>;

// Splits the trimmed text at every Delimiter and reads each piece as one hex byte.
// A text with no piece, an empty piece, or a piece that is not a hex number 0..FF is
// rejected as a whole (nullopt), so a mistyped request is never half sent.
std::optional<Bytes> HexTextToBytes(std::string_view text, std::string_view Delimiter = " ");

// Two upper-case digits a byte, one space between; empty for no bytes.
std::string BytesToHexText(const Bytes& bytes);

// CRC-16/MODBUS of the first Nums bytes of Data.
void Crc16(const Bytes& Data, int Nums, std::uint8_t& crcL, std::uint8_t& crcH);

// True when the last two of the first Nums bytes are the CRC of those before, low byte first.
bool CheckFrameCrc(const Bytes& Data, int Nums);

// The frame: the bytes followed by their CRC, low byte first.
Bytes AppendCrc(Bytes bytes);

}  // namespace Module1
