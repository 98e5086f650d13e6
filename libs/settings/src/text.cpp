#include "text.hpp"

#include "morvane/core/json_utf8.hpp"
#include "morvane/core/unique_fd.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace morvane::settings::detail {
namespace {

std::string os_error(int code) { return std::error_code(code, std::generic_category()).message(); }

// Decodes one UTF-8 sequence of a text already known to be valid; returns its length.
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    return std::min(n, s.size() - i);
}

bool is_space(char32_t cp) {
    static constexpr std::array<char32_t, 13> kOthers = {0x85,   0xA0,   0x1680, 0x2028, 0x2029, 0x202F, 0x205F,
                                                         0x3000, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D};
    if (cp == ' ' || (cp >= 0x2000 && cp <= 0x200A)) {
        return true;
    }
    for (char32_t other : kOthers) {
        if (cp == other) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> read_text_file(const std::filesystem::path& path) {
    auto file = core::open_regular_file(path.native());
    if (!file) {
        if (file.error() == ENOENT) {
            return std::nullopt;
        }
        return std::unexpected(file.error() == core::kNotRegularFile ? std::string("not a regular file")
                                                                     : os_error(file.error()));
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(file->get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(os_error(errno));
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (!is_valid_utf8(text)) {
        return std::unexpected(std::string("stream did not contain valid UTF-8"));
    }
    return text;
}

bool is_valid_utf8(std::string_view text) { return core::json::is_valid_utf8(text); }

std::string_view trim(std::string_view text) {
    // Only called on valid UTF-8 (TOML text or checked input).
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t cp;
        std::size_t n = decode(text, begin, cp);
        if (!is_space(cp)) {
            break;
        }
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        char32_t cp;
        decode(text, start, cp);
        if (!is_space(cp)) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim(text).empty(); }

}  // namespace morvane::settings::detail
