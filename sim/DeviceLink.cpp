#include "sim/DeviceLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Vk35Sim {

DeviceLink::DeviceLink(std::string linkPath, std::string target)
    : m_linkPath(std::move(linkPath)), m_target(std::move(target))
{
    struct stat existing {};
    if (::lstat(m_linkPath.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode))
            throw std::system_error(EEXIST, std::generic_category(), m_linkPath + " exists and is not a link");
        ::unlink(m_linkPath.c_str());
    }
    if (::symlink(m_target.c_str(), m_linkPath.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), m_linkPath);
}

DeviceLink::~DeviceLink()
{
    // Another run may have taken the path over since; its link stays.
    std::error_code error;
    if (std::filesystem::read_symlink(m_linkPath, error) == m_target)
        ::unlink(m_linkPath.c_str());
}

}  // namespace Vk35Sim
