/*
 * Owns one descriptor and closes it on destruction. -1 means none, and copying is deleted so that
 * only one owner ever closes a given descriptor.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace Vk35Sim {

// A file descriptor closed when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // Swapping hands this object's previous descriptor to the source, which closes it when the
        // source is destroyed.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }

private:
    int m_fd = -1;
};

}  // namespace Vk35Sim
