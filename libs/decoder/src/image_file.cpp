#include "image_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace morvane::decoder::detail {

std::expected<core::UniqueFd, std::string> open_for_reading(const std::string& path) {
    auto fd = core::open_regular_file(path);
    if (!fd) {
        return std::unexpected(
            std::string(fd.error() == core::kNotRegularFile ? "not a regular file" : std::strerror(fd.error())));
    }
    return std::move(*fd);
}

std::expected<std::size_t, std::string> read_up_to(const core::UniqueFd& file, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(file.get(), out.data() + done, out.size() - done);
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
    auto file = open_for_reading(path);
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
