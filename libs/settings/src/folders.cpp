#include "morvane/settings/folders.hpp"

#include "morvane/core/known_folders.hpp"

namespace morvane::settings {
namespace {

std::filesystem::path settings_base() { return home_dir().value_or(core::temp_dir()) / ".morvane"; }

}  // namespace

std::optional<std::filesystem::path> home_dir() { return core::home_dir(); }

std::optional<std::filesystem::path> roaming_app_data_dir() { return core::roaming_app_data_dir(); }

std::optional<std::filesystem::path> videos_dir() { return core::videos_dir(); }

std::filesystem::path config_path() { return settings_base() / "config.toml"; }

std::filesystem::path agent_dir() { return settings_base() / "agent"; }

std::filesystem::path app_data_dir() {
    if (auto data = roaming_app_data_dir()) {
        return *data / "Morvane";
    }
    return home_dir().value_or(core::temp_dir()) / "Morvane";
}

}  // namespace morvane::settings
