// Text helpers of the settings file: reading it safely, UTF-8 checks and white-space trimming.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::settings::detail {

// The whole file as text; nothing when it does not exist. Links are followed, but only a
// regular file is read (a FIFO or device is refused without blocking). The error is the reason
// alone, without the path.
std::expected<std::optional<std::string>, std::string> read_text_file(const std::filesystem::path& path);

bool is_valid_utf8(std::string_view text);

// Removes Unicode white space from both ends.
std::string_view trim(std::string_view text);
bool is_blank(std::string_view text);

}  // namespace morvane::settings::detail
