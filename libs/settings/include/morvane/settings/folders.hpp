// Where the settings file and the assistant's folder live (the user's known folders, the
// application's data among them, are core's). These only compose paths: they create nothing and
// never fail.
#pragma once

#include <filesystem>

namespace morvane::settings {

// profile (else temporary folder) / ".morvane" / "config.toml".
std::filesystem::path config_path();
// profile (else temporary folder) / ".morvane" / "agent": the assistant's rules and skills.
std::filesystem::path agent_dir();

}  // namespace morvane::settings
