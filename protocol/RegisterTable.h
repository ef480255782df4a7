#pragma once

#include "protocol/GuardCodes.h"
#include "protocol/RegisterMap.h"

#include <array>
#include <cstdint>
#include <string_view>

// Every register the module has, once: how it is reached, what its 16 bits mean, how the
// window's captions name it, and whether it belongs to the configuration a user saves. Listen
// tells a bus's exchanges from it; vk35ctl's configuration fields are its configuration rows.
namespace RegisterTable {

// How a register's 16 bits are read.
enum class Shape {
    Measured,     // signed tenths, or the module's mark of a value it could not measure
    Limit,        // signed tenths
    Calibration,  // signed tenths, -128 to 127 (-12.8 to 12.7)
    Station,      // station address 1 to 255
    Number,       // unsigned, as it stands
    BaudRate,     // position in the module's rate list
    StopBits,     // position of "1.0", "1.5", "2.0"
    Parity,       // position of "NONE", "ODD", "EVEN"
    AnalogType,   // a code of the analog type table
    SensorType,   // a code of the sensor type table
    Enable,       // 0 "关闭", 1 "开启"
    AdProtocol1,  // a raw AD value in each of the module's three formats
    AdProtocol2,
    AdNevra,
    Guarded,      // acts only when written with its guard code
};

inline constexpr std::uint8_t NoRead = 0;

// A register, or a family of eight, one per channel.
struct Family {
    std::uint8_t readFunction;  // NoRead for a register only ever written
    bool writable;
    std::uint16_t base;
    bool perChannel;
    std::string_view before;  // the caption before the channel, or the whole caption
    std::string_view after;   // the caption after the channel
    Shape shape;
    std::string_view key;     // a configuration register's name in saved files and machine output
    bool communication;       // takes effect only when the module next starts
    std::uint16_t guardCode;  // the value a guarded write must carry to act
};

// A register that is read back as it was written: one of the configuration a user keeps.
constexpr bool IsConfiguration(const Family& family)
{
    return family.readFunction != NoRead && family.writable;
}

namespace Fn = RegisterMap::Function;
namespace Reg = RegisterMap::Register;

// The configuration first, in the order it is written: the sensor type and the channels'
// settings, then the communication settings, the station address last of all, so the module
// stays reachable at its old settings until its restart.
inline constexpr std::array<Family, 18> Families{{
    {Fn::ReadHolding, true, Reg::SensorType, false, "传感器输入类型", "", Shape::SensorType, "sensor_type", false, 0},
    {Fn::ReadHolding, true, Reg::AnalogType, true, "", " 模拟量输入类型", Shape::AnalogType, "analog_type", false, 0},
    {Fn::ReadHolding, true, Reg::InputEnable, true, "", " 模拟量输入使能", Shape::Enable, "enable", false, 0},
    {Fn::ReadHolding, true, Reg::UpperLimit, true, "上限 ", "", Shape::Limit, "upper_limit_tenths", false, 0},
    {Fn::ReadHolding, true, Reg::LowerLimit, true, "下限 ", "", Shape::Limit, "lower_limit_tenths", false, 0},
    {Fn::ReadHolding, true, Reg::Calibration, true, "", " 满量程校准", Shape::Calibration, "calibration_tenths", false, 0},
    {Fn::ReadHolding, true, Reg::StopBits, false, "停止位", "", Shape::StopBits, "stop_bits", true, 0},
    {Fn::ReadHolding, true, Reg::Parity, false, "校验", "", Shape::Parity, "parity", true, 0},
    {Fn::ReadHolding, true, Reg::ModuleBaudRate, false, "波特率", "", Shape::BaudRate, "baud", true, 0},
    {Fn::ReadHolding, true, Reg::StationAddress, false, "站地址设置", "", Shape::Station, "station", true, 0},
    {Fn::ReadHolding, false, Reg::PhysicalValue, true, "", "", Shape::Measured, "", false, 0},
    {Fn::ReadHolding, false, Reg::AdProtocol1, true, "", " 实时AD值（16Bit)协议1", Shape::AdProtocol1, "", false, 0},
    {Fn::ReadInput, false, Reg::AdProtocol2, true, "", " 实时AD值（16Bit)协议2", Shape::AdProtocol2, "", false, 0},
    {Fn::ReadHolding, false, Reg::AdNevra, true, "", " 实时AD值（16Bit)NEVRA协议", Shape::AdNevra, "", false, 0},
    {Fn::ReadHolding, false, Reg::ModuleTemperature, false, "模块温度", "", Shape::Measured, "", false, 0},
    {Fn::ReadHolding, false, Reg::RandomId, false, "ID", "", Shape::Number, "", false, 0},
    {NoRead, true, Reg::Restart, false, "重启模块", "", Shape::Guarded, "", false, GuardCodes::RestartCode},
    {NoRead, true, Reg::CommReset, false, "复位通信参数", "", Shape::Guarded, "", false, GuardCodes::ResetCode},
}};

}  // namespace RegisterTable
