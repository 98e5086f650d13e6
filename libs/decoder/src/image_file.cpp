#include "image_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::decoder::detail {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::expected<FileHandle, std::string> open_regular_file(const std::string& path) {
    // Non-blocking so that a FIFO cannot hold the thread at open; the descriptor is put back in
    // blocking mode once it is known to be a regular file.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd() < 0) {
        return std::unexpected(std::string(std::strerror(errno)));
    }
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0) {
        return std::unexpected(std::string(std::strerror(errno)));
    }
    if (!S_ISREG(st.st_mode)) {
        return std::unexpected(std::string(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file"));
    }
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK);
    }
    return file;
}

std::expected<std::size_t, std::string> read_up_to(const FileHandle& file, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(file.fd(), out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(std::string(std::strerror(errno)));
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::expected<std::vector<std::uint8_t>, std::string> read_whole_file(const std::string& path) {
    auto file = open_regular_file(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    for (;;) {
        if (bytes.size() - used < 65536) {
            bytes.resize(bytes.size() + std::max<std::size_t>(65536, bytes.size() / 2));
        }
        auto n = read_up_to(*file, std::span(bytes).subspan(used));
        if (!n) {
            return std::unexpected(n.error());
        }
        used += *n;
        if (*n == 0) {
            break;
        }
    }
    bytes.resize(used);
    return bytes;
}

std::expected<std::size_t, std::string> BufferedFileReader::read(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        if (begin_ == end_) {
            auto n = read_up_to(file_, buffer_);
            if (!n) {
                return std::unexpected(n.error());
            }
            begin_ = 0;
            end_ = *n;
            if (end_ == 0) {
                break;
            }
        }
        const std::size_t take = std::min(out.size() - done, end_ - begin_);
        std::memcpy(out.data() + done, buffer_.data() + begin_, take);
        begin_ += take;
        done += take;
    }
    return done;
}

}  // namespace morvane::decoder::detail
