#pragma once

#include <array>
#include <cstddef>

// What has come from the line and has not been read yet, held as a UART driver holds it: in
// a buffer of a fixed size, losing what arrives while it is full. A device that babbles
// faster than the tool reads costs that much memory and no more, and once it falls silent
// what it left is read within a few polls.
class ReceiveQueue {
public:
    // A little under one poll interval's bytes at the fastest line rate, as a tty keeps.
    static constexpr std::size_t Capacity = 4096;

    // Keeps what fits; returns how many bytes were kept.
    std::size_t Push(const char* bytes, std::size_t count);
    // Moves up to size of the oldest bytes out; returns how many.
    std::size_t Take(char* into, std::size_t size);
    std::size_t Size() const { return m_size; }

private:
    std::array<char, Capacity> m_bytes{};
    std::size_t m_first = 0;
    std::size_t m_size = 0;
};
