#include "startup.hpp"

#include "morvane/core/log.hpp"

namespace morvane::desktop {

std::expected<std::uint64_t, std::string> download_quota_bytes(std::uint64_t quota_mib) {
    if (quota_mib >= (std::uint64_t{1} << 44)) {
        return std::unexpected(std::string("download cache quota exceeds byte range"));
    }
    return quota_mib << 20;
}

std::expected<StartupConfig, std::string> load_startup_config(const std::filesystem::path& config_path) {
    auto log = core::logger("morvane_desktop");
    StartupConfig config;
    config.config_path = config_path;
    if (auto loaded = settings::Settings::load(config_path)) {
        config.settings = *std::move(loaded);
    } else {
        log->warn("configuration could not be loaded; using in-memory defaults without overwriting it path=\"{}\"",
                  config_path.string());
    }
    if (auto layout = storage::StorageLayout::from_settings(config.settings.storage)) {
        config.layout = *std::move(layout);
    } else {
        log->error("invalid cache storage layout; using default cache locations error=\"{}\"",
                   layout.error().message());
        auto fallback = storage::StorageLayout::from_settings(settings::StorageSettings{});
        if (!fallback) {
            return std::unexpected("default cache storage layout is invalid: " + fallback.error().message());
        }
        config.layout = *std::move(fallback);
    }
    auto quota = download_quota_bytes(config.settings.storage.download_quota_mib);
    if (!quota) {
        return std::unexpected(quota.error());
    }
    config.download_quota_bytes = *quota;
    return config;
}

}  // namespace morvane::desktop
