// The user's known folders on a freedesktop system: profile (home), roaming application data
// (XDG data home), videos, the temporary folder, and the application's own data folder. Lookups only compose paths;
// they create nothing.
#pragma once

#include <filesystem>
#include <optional>

namespace morvane::core {

// $HOME when it is set to an absolute path, else the password database's home folder.
std::optional<std::filesystem::path> home_dir();

// $XDG_DATA_HOME when absolute, else home/.local/share.
std::optional<std::filesystem::path> roaming_app_data_dir();

// $XDG_VIDEOS_DIR when absolute, else home/Videos.
std::optional<std::filesystem::path> videos_dir();

// $TMPDIR when absolute, else /tmp.
std::filesystem::path temp_dir();

// The application's per-user data (drafts, caches): roaming application data, else the profile,
// else the temporary folder, joined with "Morvane". Never fails.
std::filesystem::path app_data_dir();

}  // namespace morvane::core
