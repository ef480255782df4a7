#include "sim/InputTypes.h"

#include <algorithm>

namespace Vk35Sim {

const AnalogType* FindAnalogType(std::uint16_t code)
{
    const auto it = std::find_if(AnalogTypes.begin(), AnalogTypes.end(),
                                 [code](const AnalogType& type) { return type.code == code; });
    return it == AnalogTypes.end() ? nullptr : &*it;
}

bool IsSensorTypeCode(std::uint16_t code)
{
    return std::find(SensorTypeCodes.begin(), SensorTypeCodes.end(), code) != SensorTypeCodes.end();
}

}  // namespace Vk35Sim
