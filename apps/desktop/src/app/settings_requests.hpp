// What the settings window's cache and save requests do to SettingsState before the settings
// bridge runs them, and what a successful save writes back. UI thread.
#pragma once

#include "globals/globals.hpp"
#include "settings_form.hpp"

#include <cstdint>
#include <optional>

namespace morvane::desktop {

// Refusals show their text; a request while a refresh or another operation runs is ignored; a
// closed maintenance gate shows why. True when the operation starts: `cache_operation` then holds
// the id and both notices are empty.
bool begin_cache_request(ui::SettingsState& state, CacheRequest request, const QString& cache_id, bool gate_closed);

// The save's checks on the form: a running cache operation or an invalid quota put their text in
// `save_error`; otherwise the error is emptied and the quota to save is returned.
std::optional<std::uint64_t> begin_settings_save(ui::SettingsState& state);

// After the file was written: the quota shows as saved and the assistant learns whether a
// provider is configured now.
void finish_settings_save(ui::SettingsState& state, ui::AssistantState& assistant, std::uint64_t quota_mib,
                          bool provider_configured);

}  // namespace morvane::desktop
