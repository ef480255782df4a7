#pragma once

#include "ctl/module/ConfigFields.h"
#include "ctl/module/ModuleConfig.h"

#include <cstdint>

// The configuration a module powers up with, as the simulator plays it: station 1, 9600 8 N 1,
// every channel 4~20mA, enabled, limits 0 and 1000 tenths, calibration 0, sensor PT100.
inline Vk35Ctl::ModuleConfig PowerUpConfig()
{
    using Vk35Ctl::Shape;
    Vk35Ctl::ModuleConfig config;
    for (const Vk35Ctl::ConfigField& field : Vk35Ctl::ConfigFields()) {
        switch (field.shape) {
        case Shape::Station: config.values.push_back(1); break;
        case Shape::BaudRate: config.values.push_back(5); break;
        case Shape::AnalogType: config.values.push_back(0x42); break;
        case Shape::Enable: config.values.push_back(1); break;
        case Shape::Limit: config.values.push_back(field.key == "upper_limit_tenths" ? 1000 : 0); break;
        default: config.values.push_back(0); break;
        }
    }
    config.id = 4711;
    config.savedAt = "2026-12-13T21:00:00.000Z";
    return config;
}

// Sets the register `reg` of a configuration.
inline void Set(Vk35Ctl::ModuleConfig& config, std::uint16_t reg, std::uint16_t value)
{
    const auto& fields = Vk35Ctl::ConfigFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].reg == reg)
            config.values[i] = value;
}
