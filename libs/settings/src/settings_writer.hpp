// The save of the settings file with the file-system seam exposed, so tests can make a rename or
// a write fail.
#pragma once

#include "morvane/core/atomic_file.hpp"
#include "morvane/settings/settings.hpp"

namespace morvane::settings::detail {

std::expected<void, SettingsError> save_settings(const std::filesystem::path& path, const Settings& settings,
                                                 core::FileSystem& fs);

}  // namespace morvane::settings::detail
