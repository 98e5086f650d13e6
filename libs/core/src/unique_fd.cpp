#include "morvane/core/unique_fd.hpp"

#include <cerrno>
#include <string>
#include <system_error>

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

std::expected<UniqueFd, int> open_regular_file(std::string_view path, FinalLink link) {
    if (path.find('\0') != std::string_view::npos) {
        return std::unexpected(EINVAL);
    }
    const std::string terminated(path);
    const int no_follow = link == FinalLink::Refuse ? O_NOFOLLOW : 0;
    UniqueFd fd(::open(terminated.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | no_follow));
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

std::expected<std::string, int> read_regular_file(std::string_view path, FinalLink link) {
    auto fd = open_regular_file(path, link);
    if (!fd) {
        struct stat info {};
        const std::string terminated(path);
        if (fd.error() == kNotRegularFile && ::stat(terminated.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            return std::unexpected(EISDIR);
        }
        return std::unexpected(fd.error());
    }
    std::string text;
    struct stat info {};
    if (::fstat(fd->get(), &info) == 0 && info.st_size > 0) {
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd->get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::unexpected(errno);
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string read_error_text(int error) {
    return error == kNotRegularFile ? std::string("not a regular file")
                                    : std::error_code(error, std::generic_category()).message();
}

}  // namespace morvane::core
