#pragma once

#include "codec/Module1.h"

#include <chrono>
#include <cstddef>

namespace Vk35Ctl {

// A frame heard on a bus.
struct HeardFrame {
    // The longest run a listener keeps: longer than any Modbus RTU frame.
    static constexpr std::size_t Capacity = 256;

    Module1::Bytes bytes;                         // at most Capacity of them
    std::size_t length = 0;                       // all the bytes heard, kept or not
    std::chrono::system_clock::time_point start{};  // when its first byte came
    bool Cut() const { return length > bytes.size(); }
};

}  // namespace Vk35Ctl
