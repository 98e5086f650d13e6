#include "morvane/core/unique_fd.hpp"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::core {

void UniqueFd::reset() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::expected<UniqueFd, int> open_regular_file(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) {
        return std::unexpected(EINVAL);
    }
    const std::string terminated(path);
    UniqueFd fd(::open(terminated.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        return std::unexpected(errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return std::unexpected(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(kNotRegularFile);
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
        return std::unexpected(errno);
    }
    return fd;
}

std::expected<void, int> check_regular_file(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) {
        return std::unexpected(EINVAL);
    }
    const std::string terminated(path);
    struct stat info {};
    if (::stat(terminated.c_str(), &info) != 0) {
        return std::unexpected(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(kNotRegularFile);
    }
    return {};
}

}  // namespace morvane::core
