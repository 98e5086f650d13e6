#include "text.hpp"

#include "morvane/core/unique_fd.hpp"
#include "morvane/core/utf8.hpp"

#include <cerrno>

namespace morvane::settings::detail {
std::expected<std::optional<std::string>, std::string> read_text_file(const std::filesystem::path& path) {
    auto text = core::read_regular_file(path.native());
    if (!text) {
        if (text.error() == ENOENT) {
            return std::nullopt;
        }
        return std::unexpected(core::read_error_text(text.error()));
    }
    if (!core::is_valid_utf8(*text)) {
        return std::unexpected(std::string("stream did not contain valid UTF-8"));
    }
    return std::move(*text);
}

}  // namespace morvane::settings::detail
