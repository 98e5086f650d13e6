// Where the settings file, the assistant's folder and the application's data live. These only
// compose paths: they create nothing and never fail.
#pragma once

#include <filesystem>
#include <optional>

namespace morvane::settings {

// The user's profile folder, or nothing when it cannot be found.
std::optional<std::filesystem::path> home_dir();
// The roaming application-data folder (the XDG data home), or nothing.
std::optional<std::filesystem::path> roaming_app_data_dir();
// The user's videos folder, or nothing.
std::optional<std::filesystem::path> videos_dir();

// profile (else temporary folder) / ".morvane" / "config.toml".
std::filesystem::path config_path();
// profile (else temporary folder) / ".morvane" / "agent": the assistant's rules and skills.
std::filesystem::path agent_dir();
// roaming application data, else profile, else temporary folder, joined with "Morvane".
std::filesystem::path app_data_dir();

}  // namespace morvane::settings
