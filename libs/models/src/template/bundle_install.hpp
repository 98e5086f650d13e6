// Bundle installation with the file-system seam exposed, so tests can refuse the exchanging
// rename, fail a folder sync or end the process between two renames; and the repair of an
// installed folder that a killed install left missing, which loading a template runs too.
#pragma once

#include <expected>
#include <filesystem>

#include "morvane/core/atomic_file.hpp"
#include "morvane/models/template.hpp"

namespace morvane::models::templates::detail {

// Repairs what installs of `destination` by ended processes left beside it: an installation one
// of them moved aside while the destination is missing is put back (it was killed between its two
// renames), and their staging folders and other aside installations are removed. Best effort;
// what cannot be listed or removed stays for a later install.
void repair_destination(const std::filesystem::path& destination, core::FileSystem& files);

std::expected<Template, ModelError> import_bundle(const std::filesystem::path& bundle,
                                                  const std::filesystem::path& destination, core::FileSystem& files);

}  // namespace morvane::models::templates::detail
