// Bundle installation with the file-system seam exposed, so tests can refuse the exchanging
// rename, fail a folder sync or end the process between two renames.
#pragma once

#include <expected>
#include <filesystem>

#include "morvane/core/atomic_file.hpp"
#include "morvane/models/template.hpp"

namespace morvane::models::templates::detail {

std::expected<Template, ModelError> import_bundle(const std::filesystem::path& bundle,
                                                  const std::filesystem::path& destination, core::FileSystem& files);

}  // namespace morvane::models::templates::detail
