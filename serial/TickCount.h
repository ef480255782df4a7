#pragma once

#include <cstdint>
#include <functional>

// Milliseconds from an arbitrary start, as an unsigned 32-bit count that wraps after ~49 days.
std::uint32_t GetTickCount();

// Where cComm reads the time; tests put a clock of their own here.
using TickSource = std::function<std::uint32_t()>;
