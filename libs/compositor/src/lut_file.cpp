#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "morvane/compositor/cube_lut.hpp"
#include "morvane/core/atomic_file.hpp"

namespace morvane::compositor {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

std::unexpected<std::error_code> os_error(int code) {
    return std::unexpected(std::error_code(code, std::system_category()));
}

}  // namespace

std::expected<LutFile, std::error_code> read_lut_file(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        return os_error(EINVAL);
    }
    // Non-blocking so that opening a FIFO returns at once; fstat then refuses it.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        return os_error(errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return os_error(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(core::make_error_code(core::FileErrc::not_regular_file));
    }
    LutFile file;
    file.key.path = path;
    file.key.file_size = static_cast<std::uint64_t>(info.st_size);
    file.key.modified_ns = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return os_error(errno);
        }
        if (got == 0) {
            break;
        }
        file.text.append(buffer, static_cast<std::size_t>(got));
    }
    return file;
}

}  // namespace morvane::compositor
