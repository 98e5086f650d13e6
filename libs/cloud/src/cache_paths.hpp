// Path arithmetic and link-refusing probes shared by the cache and the downloads.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "morvane/cloud/cloud_error.hpp"

namespace morvane::cloud::detail {

inline bool is_absolute(const std::filesystem::path& path) {
    return !path.native().empty() && path.native().front() == '/';
}

// The components of a path, empty and "." ones left out (so "/a//b/" and "/a/b" compare equal).
std::vector<std::string> components(std::string_view path);

// "/" followed by the components joined by "/".
std::string normal(const std::filesystem::path& path);

// A component the platform takes as one plain name.
bool is_plain_name(std::string_view name);

// `root` (a normal form) joined with `rest`.
std::string join(const std::string& root, const std::vector<std::string>& rest, std::size_t from = 0);

// The names in a directory opened without following a link.
std::expected<std::vector<std::string>, std::error_code> list_names(const std::filesystem::path& dir);

// A local failure with the system's text.
inline CloudError io_error(std::error_code code) { return CloudError::io(code.message()); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept;

}  // namespace morvane::cloud::detail
