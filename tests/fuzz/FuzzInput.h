#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A fuzzer's bytes read front to back: small choices (how to cut the stream, how long a
// silence is) taken from the front, what is left the data itself.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // The next byte, or 0 once all are taken.
    std::uint8_t Byte()
    {
        if (m_at >= m_size)
            return 0;
        return m_data[m_at++];
    }
    // Up to `count` of the bytes not yet taken.
    std::basic_string_view<std::uint8_t> Take(std::size_t count)
    {
        const std::size_t n = count < m_size - m_at ? count : m_size - m_at;
        const std::basic_string_view<std::uint8_t> taken(m_data + m_at, n);
        m_at += n;
        return taken;
    }
    bool Empty() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A property a fuzz target holds the reader to; a broken one stops the run where it broke,
// in the fuzzer and in the replay alike.
#define FUZZ_REQUIRE(condition) \
    do {                         \
        if (!(condition))        \
            __builtin_trap();    \
    } while (false)
