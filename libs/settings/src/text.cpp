#include "text.hpp"

#include "morvane/core/json_utf8.hpp"
#include "morvane/core/unique_fd.hpp"
#include "morvane/core/unicode_space.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace morvane::settings::detail {
namespace {

std::string os_error(int code) { return std::error_code(code, std::generic_category()).message(); }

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

std::string_view trim(std::string_view text) { return core::trim_unicode_space(text); }

bool is_blank(std::string_view text) { return core::is_blank(text); }

}  // namespace morvane::settings::detail
