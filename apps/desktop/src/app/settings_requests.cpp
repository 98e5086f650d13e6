#include "app/settings_requests.hpp"

namespace morvane::desktop {

bool begin_cache_request(ui::SettingsState& state, CacheRequest request, const QString& cache_id, bool gate_closed) {
    if (auto refusal = cache_request_refusal(request, find_cache(cache_id.toStdString()))) {
        state.write_cache_message(QString());
        state.write_cache_error(QString::fromStdString(*refusal));
        return false;
    }
    if (state.cache_busy() || !state.cache_operation().isEmpty()) {
        return false;
    }
    if (gate_closed) {
        state.write_cache_error(QStringLiteral("Cache operations are unavailable until Morvane restarts."));
        return false;
    }
    state.write_cache_operation(cache_id);
    state.write_cache_message(QString());
    state.write_cache_error(QString());
    return true;
}

std::optional<std::uint64_t> begin_settings_save(ui::SettingsState& state) {
    if (!state.cache_operation().isEmpty()) {
        state.write_save_error(QStringLiteral("Wait for the cache operation to finish before saving Settings."));
        return std::nullopt;
    }
    state.write_save_error(QString());
    auto quota = parse_download_quota(state.download_quota().toStdString());
    if (!quota) {
        state.write_save_error(QString::fromStdString(quota.error()));
        return std::nullopt;
    }
    return *quota;
}

void finish_settings_save(ui::SettingsState& state, ui::AssistantState& assistant, std::uint64_t quota_mib,
                          bool provider_configured) {
    state.write_download_quota(QString::number(quota_mib));
    assistant.write_provider_configured(provider_configured);
}

}  // namespace morvane::desktop
