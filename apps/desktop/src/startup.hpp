// What the process reads before it wires anything: the settings (or their defaults), the cache
// layout built from them, and the download quota in bytes. Toolkit-free so it is tested alone.
#pragma once

#include "morvane/settings/settings.hpp"
#include "morvane/storage/layout.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace morvane::desktop {

struct StartupConfig {
    std::filesystem::path config_path;
    settings::Settings settings;
    storage::StorageLayout layout;
    std::uint64_t download_quota_bytes = 0;
};

// The quota in bytes; a MiB count whose byte count needs more than 64 bits is refused with
// "download cache quota exceeds byte range".
std::expected<std::uint64_t, std::string> download_quota_bytes(std::uint64_t quota_mib);

// Loads the settings file (a file that cannot be loaded gives the defaults and a warning, and is
// never written), builds the layout (an invalid one falls back to the default locations) and
// converts the quota. The error is the text start-up ends with. UI thread.
std::expected<StartupConfig, std::string> load_startup_config(const std::filesystem::path& config_path);

}  // namespace morvane::desktop
