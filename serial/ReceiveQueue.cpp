#include "serial/ReceiveQueue.h"

#include <algorithm>

std::size_t ReceiveQueue::Push(const char* bytes, std::size_t count)
{
    const std::size_t kept = std::min(count, Capacity - m_size);
    for (std::size_t i = 0; i < kept; ++i)
        m_bytes[(m_first + m_size + i) % Capacity] = bytes[i];
    m_size += kept;
    return kept;
}

std::size_t ReceiveQueue::Take(char* into, std::size_t size)
{
    const std::size_t taken = std::min(size, m_size);
    for (std::size_t i = 0; i < taken; ++i)
        into[i] = m_bytes[(m_first + i) % Capacity];
    m_first = (m_first + taken) % Capacity;
    m_size -= taken;
    return taken;
}
