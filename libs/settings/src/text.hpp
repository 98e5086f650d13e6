// Reading the settings file safely as UTF-8 text.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace morvane::settings::detail {

// The whole file as text; nothing when it does not exist. Links are followed, but only a
// regular file is read (a FIFO or device is refused without blocking). The error is the reason
// alone, without the path.
std::expected<std::optional<std::string>, std::string> read_text_file(const std::filesystem::path& path);

}  // namespace morvane::settings::detail
