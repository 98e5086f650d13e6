// Owned file descriptors, and the safe opening of files read from outside: opened non-blocking
// so a FIFO or device never stalls the caller, and kept only when they name a regular file.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace morvane::core {

// Owner thread only.
class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    int release() noexcept { return std::exchange(fd_, -1); }
    void reset() noexcept;

private:
    int fd_ = -1;
};

// The failure of open_regular_file: an errno value, or this when the path names something
// other than a regular file (FIFO, device, folder, socket).
inline constexpr int kNotRegularFile = -1;

// Whether a final symbolic link is followed, or refused with ELOOP.
enum class FinalLink { Follow, Refuse };

// Opens `path` for reading. Never blocks; the descriptor it returns is in blocking mode again. A
// path holding a NUL byte fails with EINVAL.
std::expected<UniqueFd, int> open_regular_file(std::string_view path, FinalLink link = FinalLink::Follow);

// Whether `path` currently names a regular file (following links); else the errno value or
// kNotRegularFile.
std::expected<void, int> check_regular_file(std::string_view path);

// The whole content of a regular file, read through open_regular_file. A folder fails with
// EISDIR, anything else that is not a regular file with kNotRegularFile, never blocking.
std::expected<std::string, int> read_regular_file(std::string_view path, FinalLink link = FinalLink::Follow);

// The text of a read_regular_file failure: the system's message, or "not a regular file".
std::string read_error_text(int error);

}  // namespace morvane::core
