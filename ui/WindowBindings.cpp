#include "ui/WindowBindings.h"

#include "protocol/RegisterMap.h"

namespace WindowBindings {

const std::vector<Button>& Buttons()
{
    using enum ClearAction;
    using enum Requests::Request;
    // clang-format off
    static const std::vector<Button> buttons = {
        // button      request               before                                           after the choices               list            field
        {"Command8",  ReadCh1Value,         {{"CH1", Blank}},                                {},                              "",             ""},
        {"Command9",  ReadCh2Value,         {{"CH2", Blank}},                                {},                              "",             ""},
        {"Command10", ReadCh3Value,         {{"CH3", Blank}},                                {},                              "",             ""},
        {"Command11", ReadCh4Value,         {{"CH4", Blank}},                                {},                              "",             ""},
        {"Command31", ReadCh5Value,         {{"CH5", Blank}},                                {},                              "",             ""},
        {"Command30", ReadCh6Value,         {{"CH6", Blank}},                                {},                              "",             ""},
        {"Command29", ReadCh7Value,         {{"CH7", Blank}},                                {},                              "",             ""},
        {"Command28", ReadCh8Value,         {{"CH8", Blank}},                                {},                              "",             ""},
        {"Command12", ReadAllValues,        {{"CH1", Blank}, {"CH2", Blank}, {"CH3", Blank}, {"CH4", Blank},
                                             {"CH5", Blank}, {"CH6", Blank}, {"CH7", Blank}, {"CH8", Blank}},
                                                                                             {},                              "",             ""},
        {"Command25", ReadTemperature,      {},                                              {},                              "",             ""},
        {"Command20", ReadStationAddress,   {{"fhGPRSaddr", Blank}},                         {},                              "",             ""},
        {"Command7",  ReadBaudRate,         {{"bt", Selection}},                             {},                              "",             ""},
        {"Command58", ReadRandomId,         {{"random_ID", Blank}},                          {},                              "",             ""},
        {"Command27", ReadSensorType,       {},                                              {},                              "",             ""},
        {"Command65", ReadStopBits,         {{"usart_stop", Selection}},                     {},                              "",             ""},
        {"Command57", ReadParity,           {{"usart_PS", Selection}},                       {},                              "",             ""},

        {"Command40", ReadAnalogType,       {},                                              {{"Analog_type1", Selection}},   "",             ""},
        {"Command2",  ReadCalibration,      {{"just1", Blank}},                              {{"just1", Empty}},              "",             ""},
        {"Command51", ReadUpperLimit,       {},                                              {{"Conversion_H", Blank}},       "",             ""},
        {"Command49", ReadLowerLimit,       {},                                              {{"Conversion_L", Blank}},       "",             ""},
        {"Command43", ReadAnalogEnable,     {},                                              {{"CV_EN", Selection}},          "",             ""},
        {"Command44", ReadSensorEnable,     {},                                              {},                              "",             ""},
        {"Command47", ReadAdProtocol1,      {{"CH_data16Bit", Blank}, {"MAV", Dashes}},      {},                              "",             ""},
        {"Command46", ReadAdProtocol2,      {{"CH_data16BitX2", Blank}, {"MAV", Dashes}},    {},                              "",             ""},
        {"Command52", ReadAdNevra,          {{"CH_data16BitNV", Blank}, {"MAV", Dashes}},    {},                              "",             ""},

        {"Command59", Restart,              {},                                              {},                              "",             ""},
        {"Command13", ResetCommunication,   {},                                              {},                              "",             ""},
        {"Command6",  WriteBaudRate,        {},                                              {},                              "bt",           ""},
        {"Command64", WriteStopBits,        {},                                              {},                              "usart_stop",   ""},
        {"Command60", WriteParity,          {},                                              {},                              "usart_PS",     ""},
        {"Command21", WriteStationAddress,  {},                                              {},                              "",             "fhGPRSaddr"},
        {"Command41", WriteAnalogType,      {},                                              {},                              "Analog_type1", ""},
        {"Command26", WriteSensorType,      {},                                              {},                              "Array_type",   ""},
        {"Command42", WriteAnalogEnable,    {},                                              {},                              "CV_EN",        ""},
        {"Command45", WriteSensorEnable,    {},                                              {},                              "Sensor_EN",    ""},
        {"Command50", WriteUpperLimit,      {},                                              {},                              "",             "Conversion_H"},
        {"Command48", WriteLowerLimit,      {},                                              {},                              "",             "Conversion_L"},
        {"Command3",  WriteCalibration,     {},                                              {},                              "",             "just1"},
    };
    // clang-format on
    return buttons;
}

const std::vector<ReplyTarget>& ReplyTargets()
{
    namespace Kind = RegisterMap::Kind;
    static const std::vector<ReplyTarget> targets = {
        {Kind::Ch1, {"CH1"}, ""},
        {Kind::Ch2, {"CH2"}, ""},
        {Kind::Ch3, {"CH3"}, ""},
        {Kind::Ch4, {"CH4"}, ""},
        {Kind::Ch5, {"CH5"}, ""},
        {Kind::Ch6, {"CH6"}, ""},
        {Kind::Ch7, {"CH7"}, ""},
        {Kind::Ch8, {"CH8"}, ""},
        {Kind::AllChannels, {"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"}, ""},
        {Kind::ModuleTemperature, {"NtcTemp"}, ""},
        {Kind::Calibration, {"just1"}, ""},
        {Kind::UpperLimit, {"Conversion_H"}, ""},
        {Kind::LowerLimit, {"Conversion_L"}, ""},
        {Kind::StationAddress, {"fhGPRSaddr"}, ""},
        {Kind::RandomId, {"random_ID"}, ""},
        {Kind::ModuleBaudRate, {}, "bt"},
        {Kind::StopBits, {}, "usart_stop"},
        {Kind::Parity, {}, "usart_PS"},
        {Kind::AnalogEnable, {}, "CV_EN"},
        {Kind::SensorEnable, {}, "Sensor_EN"},
        {Kind::SensorType, {}, "Array_type"},
        {Kind::AnalogType, {}, "Analog_type1"},
        {Kind::AdProtocol1, {"CH_data16Bit"}, ""},
        {Kind::AdProtocol2, {"CH_data16BitX2"}, ""},
        {Kind::AdNevra, {"CH_data16BitNV"}, ""},
    };
    return targets;
}

}  // namespace WindowBindings
