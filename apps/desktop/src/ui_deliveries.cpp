#include "ui_deliveries.hpp"

#include <algorithm>
#include <limits>

namespace morvane::desktop {
namespace {

std::int32_t frames_for_ui(std::uint64_t frames) noexcept {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(frames, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

float export_progress(std::uint64_t done, std::uint64_t total) noexcept {
    if (total == 0) return 0.0f;
    return std::min(static_cast<float>(done) / static_cast<float>(total), 1.0f);
}

void apply_preview_frame(PreviewFrame frame) {
    if (auto preview = frame.preview.upgrade()) preview->set_frame_image(frame.frame);
}

void apply_export_state(const ExportStateUpdate& update) {
    auto state = update.state.upgrade();
    if (!state) return;
    state->set_exporting(update.exporting);
    state->set_frames_done(frames_for_ui(update.frames_done));
    state->set_frames_total(frames_for_ui(update.frames_total));
    state->set_progress(export_progress(update.frames_done, update.frames_total));
    state->set_succeeded(update.succeeded);
    state->set_failed(update.failed);
    state->set_message(update.message);
}

void apply_cache_op_result(const CacheOpResult& result) {
    if (!result.generation || result.generation->load() != result.recorded_generation) return;
    auto window = result.window.upgrade();
    if (!window) return;
    SettingsGlobal& settings = window->settings();
    settings.set_cache_busy("");
    if (result.rows) settings.set_cache_rows(*result.rows);
    settings.set_cache_status(result.status);
    settings.set_cache_error(result.error);
}

}  // namespace morvane::desktop
