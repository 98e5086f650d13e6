#include "morvane/settings/folders.hpp"

#include "morvane/core/known_folders.hpp"

namespace morvane::settings {
namespace {

std::filesystem::path settings_base() { return core::home_dir().value_or(core::temp_dir()) / ".morvane"; }

}  // namespace

std::filesystem::path config_path() { return settings_base() / "config.toml"; }

std::filesystem::path agent_dir() { return settings_base() / "agent"; }

}  // namespace morvane::settings
