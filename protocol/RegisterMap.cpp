#include "protocol/RegisterMap.h"

namespace RegisterMap {

namespace {

template <std::size_t N>
void PositionToCode(const std::array<TypeEntry, N>& table, std::uint8_t position, std::uint8_t& code)
{
    if (position < N)
        code = table[position].code;
}

template <std::size_t N>
bool CodeToPosition(const std::array<TypeEntry, N>& table, std::uint8_t code, int& position)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].code == code) {
            position = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

void Analog_ListIndex_to_type(std::uint8_t intype, std::uint8_t& outData)
{
    PositionToCode(AnalogTypes, intype, outData);
}

void Analog_type_to_ListIndex(std::uint8_t intype, std::int16_t& outData)
{
    int position = -1;
    CodeToPosition(AnalogTypes, intype, position);
    outData = static_cast<std::int16_t>(position);
}

void ListIndex_to_type(std::uint8_t intype, std::uint8_t& outData)
{
    PositionToCode(SensorTypes, intype, outData);
}

void type_to_ListIndex(std::uint8_t intype, std::uint8_t& outData)
{
    if (int position = 0; CodeToPosition(SensorTypes, intype, position))
        outData = static_cast<std::uint8_t>(position);
}

}  // namespace RegisterMap
