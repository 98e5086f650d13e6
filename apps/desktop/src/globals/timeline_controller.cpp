// The timeline's UI-side functions: transport and the in/out range, zoom and track height,
// selection, clip edits, markers and the mode toggles. Each reads the other globals through the
// window's record and does nothing once that record is gone.
#include "shared_globals.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace morvane::desktop::ui {
namespace {

// A double as an int, saturating at the int range; not-a-number gives 0.
int saturate_to_int(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace

void TimelineState::set_selection(const SelectionRecord& selection) {
    write_selected_clip_ids(selection.clip_ids);
    write_selected_track_id(selection.track_id);
    write_selected_clip_id(selection.clip_id);
}

void TimelineState::set_selection(const QVariant& selection) {
    if (selection.metaType() == QMetaType::fromType<SelectionRecord>()) {
        set_selection(selection.value<SelectionRecord>());
        return;
    }
    auto fields = selection.toMap();
    set_selection(SelectionRecord{fields.value(QStringLiteral("clip_id")).toString(),
                                  fields.value(QStringLiteral("track_id")).toString(),
                                  fields.value(QStringLiteral("clip_ids")).toStringList()});
}

float TimelineTime::content_width(const QVariant& timeline, float zoom) {
    auto length = sequence_length(timeline);
    // Before the first projection the rate is 0/0: the content is then the sequence alone.
    double tail = length.rate_numerator > 0 && length.rate_denominator > 0
                      ? 5.0 * length.rate_numerator / length.rate_denominator
                      : 0.0;
    return static_cast<float>(static_cast<double>(zoom) * (static_cast<double>(length.frames) + tail));
}

int TimelineController::clock_ms() const {
    using namespace std::chrono;
    static const auto origin = steady_clock::now();
    return saturate_to_int(static_cast<double>(duration_cast<milliseconds>(steady_clock::now() - origin).count()));
}

// ---- Transport and the in/out range ------------------------------------------------------------

int TimelineController::sequence_frames() {
    auto g = globals();
    if (!g) {
        return 0;
    }
    auto length = g->timeline_time->sequence_length(g->editor_state->timeline());
    return saturate_to_int(std::max(0.0, static_cast<double>(length.frames)));
}

bool TimelineController::has_range() {
    auto g = globals();
    if (!g) {
        return false;
    }
    auto& state = *g->timeline_state;
    return state.loop_in() >= 0 && state.loop_in() < state.loop_out();
}

int TimelineController::playback_start_frame() {
    auto g = globals();
    return g && has_range() ? g->timeline_state->loop_in() : 0;
}

int TimelineController::playback_end_frame() {
    auto g = globals();
    int frames = sequence_frames();
    return g && has_range() ? std::min(frames, g->timeline_state->loop_out()) : frames;
}

void TimelineController::start_playback() {
    auto g = globals();
    if (!g) {
        return;
    }
    auto& state = *g->timeline_state;
    write_play_start_frame(state.playhead_frame());
    write_play_start_ms(clock_ms());
    write_last_tick_frame(state.playhead_frame());
    state.write_playing(true);
    g->playback_bridge->play(state.playhead_frame(), state.play_rate(), state.play_rate_divisor());
}

void TimelineController::play() {
    auto g = globals();
    if (!g || sequence_frames() < 1) {
        return;
    }
    auto& state = *g->timeline_state;
    state.write_play_rate(1);
    state.write_play_rate_divisor(1);
    int playhead = state.playhead_frame();
    if (!(playback_start_frame() <= playhead && playhead < playback_end_frame())) {
        state.write_playhead_frame(playback_start_frame());
    }
    start_playback();
}

void TimelineController::pause() {
    auto g = globals();
    if (!g) {
        return;
    }
    g->timeline_state->write_playing(false);
    g->playback_bridge->pause();
}

void TimelineController::toggle_playback() {
    auto g = globals();
    if (!g) {
        return;
    }
    if (g->timeline_state->playing()) {
        pause();
    } else {
        play();
    }
}

void TimelineController::shuttle_forward() {
    auto g = globals();
    if (!g || sequence_frames() < 1) {
        return;
    }
    auto& state = *g->timeline_state;
    if (state.playing() && state.play_rate() >= 1) {
        state.write_play_rate(saturate_to_int(std::min(2.0 * state.play_rate(), 8.0)));
    } else {
        state.write_play_rate(1);
    }
    state.write_play_rate_divisor(1);
    if (state.playhead_frame() >= playback_end_frame()) {
        state.write_playhead_frame(playback_start_frame());
    }
    start_playback();
}

void TimelineController::shuttle_reverse() {
    auto g = globals();
    if (!g || sequence_frames() < 1) {
        return;
    }
    auto& state = *g->timeline_state;
    if (state.playing() && state.play_rate() < 0) {
        state.write_play_rate(saturate_to_int(std::max(2.0 * state.play_rate(), -8.0)));
    } else {
        state.write_play_rate(-1);
    }
    state.write_play_rate_divisor(1);
    if (playback_start_frame() >= state.playhead_frame()) {
        state.write_playhead_frame(playback_end_frame());
    }
    start_playback();
}

void TimelineController::mark_in() {
    auto g = globals();
    if (!g) {
        return;
    }
    auto& state = *g->timeline_state;
    state.write_loop_in(state.playhead_frame());
    if (state.loop_out() >= 0 && state.loop_out() <= state.loop_in()) {
        state.write_loop_out(-1);
    }
}

void TimelineController::mark_out() {
    auto g = globals();
    if (!g || g->timeline_state->playhead_frame() <= 0) {
        return;
    }
    auto& state = *g->timeline_state;
    state.write_loop_out(state.playhead_frame());
    if (state.loop_in() >= state.loop_out()) {
        state.write_loop_in(-1);
    }
}

void TimelineController::clear_range() {
    if (auto g = globals()) {
        g->timeline_state->write_loop_in(-1);
        g->timeline_state->write_loop_out(-1);
    }
}

void TimelineController::toggle_loop() {
    if (auto g = globals()) {
        g->timeline_state->write_loop_enabled(!g->timeline_state->loop_enabled());
    }
}

void TimelineController::seek_to_start() {
    if (auto g = globals()) {
        g->timeline_state->write_playhead_frame(0);
    }
}

void TimelineController::seek_to_end() {
    if (auto g = globals()) {
        g->timeline_state->write_playhead_frame(sequence_frames());
    }
}

void TimelineController::step_frames(int delta) {
    auto g = globals();
    if (!g) {
        return;
    }
    auto& state = *g->timeline_state;
    int target = saturate_to_int(static_cast<double>(state.playhead_frame()) + delta);
    target = std::min(target, sequence_frames());
    state.write_playhead_frame(target >= 1 ? target : 0);
}

// ---- Zoom and track height ------------------------------------------------------------------

float TimelineController::zoom_position(float zoom) const {
    return static_cast<float>(100.0 * std::log(static_cast<double>(zoom) / zoom_min()) /
                              std::log(static_cast<double>(zoom_max()) / zoom_min()));
}

void TimelineController::step_zoom(float positions) {
    auto g = globals();
    if (!g) {
        return;
    }
    float position = std::max(0.0F, std::min(zoom_position(g->timeline_state->zoom()) + positions, 100.0F));
    set_zoom(static_cast<float>(zoom_min() * std::pow(static_cast<double>(zoom_max()) / zoom_min(), position / 100.0)));
}

void TimelineController::zoom_in() { step_zoom(8.0F); }

void TimelineController::zoom_out() { step_zoom(-8.0F); }

void TimelineController::set_zoom(float zoom) {
    auto g = globals();
    if (!g) {
        return;
    }
    double current = g->timeline_state->zoom();
    double scroll = g->timeline_viewport->scroll_x();
    double width = g->timeline_viewport->visible_width();
    double playhead = g->timeline_state->playhead_frame();
    double x = playhead * current + scroll;
    double anchor = 0 <= x && x <= width ? playhead : (0.5 * width - scroll) / current;
    apply_zoom(zoom, static_cast<float>(anchor));
}

void TimelineController::apply_zoom(float zoom, float anchor) {
    auto g = globals();
    if (!g) {
        return;
    }
    float clamped = std::max(zoom_min(), std::min(zoom, zoom_max()));
    double old_zoom = g->timeline_state->zoom();
    double scroll = g->timeline_viewport->scroll_x() + static_cast<double>(anchor) * (old_zoom - clamped);
    write_zoom_scroll_x(std::min(static_cast<float>(scroll), 0.0F));
    g->timeline_state->write_zoom(std::max(zoom_min(), std::min(clamped, zoom_max())));
    g->timeline_viewport->write_scroll_x(zoom_scroll_x());
}

void TimelineController::zoom_to_fit() {
    auto g = globals();
    if (!g) {
        return;
    }
    int frames = g->timeline_time->sequence_length(g->editor_state->timeline()).frames;
    float width = g->timeline_viewport->visible_width();
    if (frames > 0 && width > 0) {
        float fit = static_cast<float>(static_cast<double>(width) / (frames * 1.05));
        g->timeline_state->write_zoom(std::max(zoom_min(), std::min(fit, zoom_max())));
    } else {
        g->timeline_state->write_zoom(3.0F);
    }
    g->timeline_viewport->write_scroll_x(0);
}

float TimelineController::track_row_height() {
    auto g = globals();
    int option = g ? g->timeline_state->track_height_option() : 1;
    return option == 0 ? 45.0F : option == 2 ? 80.0F : 60.0F;
}

void TimelineController::cycle_track_height() {
    auto g = globals();
    if (!g) {
        return;
    }
    double next = std::fmod(static_cast<double>(g->timeline_state->track_height_option()) + 1.0, 3.0);
    if (next < 0) {
        next += 3.0;
    }
    g->timeline_state->write_track_height_option(saturate_to_int(next));
}

// ---- Selection, clip edits, markers and modes ------------------------------------------------

bool TimelineController::has_selected_clip() {
    auto g = globals();
    return g && !g->timeline_state->selected_clip_id().isEmpty();
}

ClipDetails TimelineController::selected_clip_details() {
    auto g = globals();
    if (!g) {
        return {};
    }
    return g->lut_catalog_state->find_clip_row(g->editor_state->timeline(), g->timeline_state->selected_track_id(),
                                               g->timeline_state->selected_clip_id());
}

bool TimelineController::can_split_at_playhead() {
    auto g = globals();
    if (!g) {
        return false;
    }
    auto details = selected_clip_details();
    std::int64_t playhead = g->timeline_state->playhead_frame();
    if (!details.found || details.start >= playhead) {
        return false;
    }
    return static_cast<std::int64_t>(details.start) + details.duration > playhead;
}

void TimelineController::split_at_playhead() {
    auto g = globals();
    if (g && can_split_at_playhead()) {
        g->editor_state->split_clip(g->timeline_state->selected_clip_id(), g->timeline_state->playhead_frame());
    }
}

bool TimelineController::raise_for_selection(void (EditorState::*raise)(const QStringList&)) {
    auto g = globals();
    if (!g || !has_selected_clip()) {
        return false;
    }
    (g->editor_state.get()->*raise)(g->timeline_state->selected_clip_ids());
    return true;
}

bool TimelineController::copy_selection() { return raise_for_selection(&EditorState::copy_clips); }

void TimelineController::paste() {
    if (auto g = globals()) {
        g->editor_state->paste_clips(g->timeline_state->playhead_frame());
    }
}

bool TimelineController::duplicate_selection() { return raise_for_selection(&EditorState::duplicate_clips); }

// The selection goes at once, before the worker has answered (or refused).
bool TimelineController::delete_selection() {
    if (!raise_for_selection(&EditorState::delete_clips)) {
        return false;
    }
    clear_selection();
    return true;
}

void TimelineController::ripple_delete_selection() {
    if (raise_for_selection(&EditorState::ripple_delete)) {
        clear_selection();
    }
}

void TimelineController::reverse_selected_clip() {
    auto g = globals();
    if (g && has_selected_clip()) {
        g->editor_state->reverse_clip(g->timeline_state->selected_clip_id());
    }
}

bool TimelineController::selection_has_link() {
    auto g = globals();
    return g && g->selection_queries->any_selected_linked(g->editor_state->timeline(),
                                                          g->timeline_state->selected_clip_ids());
}

bool TimelineController::unlink_selection() {
    auto g = globals();
    if (!g || !selection_has_link()) {
        return false;
    }
    g->editor_state->unlink_clips(g->timeline_state->selected_clip_ids());
    return true;
}

void TimelineController::extract_audio() {
    auto g = globals();
    if (!g) {
        return;
    }
    constexpr int video_track = 0;
    auto details = selected_clip_details();
    if (details.found && details.track_kind == video_track && details.can_extract_audio) {
        g->editor_state->extract_audio(g->timeline_state->selected_clip_id());
    }
}

void TimelineController::undo() {
    if (auto g = globals()) {
        g->editor_state->undo();
    }
}

void TimelineController::redo() {
    if (auto g = globals()) {
        g->editor_state->redo();
    }
}

void TimelineController::clear_selection() {
    if (auto g = globals()) {
        g->timeline_state->write_selected_track_id(QString());
        g->timeline_state->write_selected_clip_id(QString());
        g->timeline_state->write_selected_clip_ids(QStringList());
    }
}

void TimelineController::revalidate_selection() {
    auto g = globals();
    if (!g) {
        return;
    }
    auto& state = *g->timeline_state;
    if (state.selected_clip_id().isEmpty() && state.selected_clip_ids().isEmpty()) {
        return;
    }
    write_last_selection(g->selection_queries->revalidate_selection(
        g->editor_state->timeline(), state.selected_clip_ids(), state.selected_clip_id()));
    // Only the count of ids is compared, so an unchanged selection notifies nobody.
    auto result = last_selection();
    if (result.clip_ids.size() != state.selected_clip_ids().size() || result.clip_id != state.selected_clip_id() ||
        result.track_id != state.selected_track_id()) {
        state.set_selection(result);
    }
}

void TimelineController::add_marker() {
    if (auto g = globals()) {
        g->timeline_state->add_marker(QString(), g->timeline_state->playhead_frame(), QString());
    }
}

void TimelineController::apply_marker_edit(const QString& marker_id, int frame, const QString& name,
                                           const QString& colour) {
    auto g = globals();
    if (g && !marker_id.isEmpty()) {
        g->timeline_state->update_marker(marker_id, frame, name, colour);
    }
}

void TimelineController::toggle_scrub_preview() {
    if (auto g = globals()) {
        g->timeline_state->write_scrub_preview(!g->timeline_state->scrub_preview());
    }
}

void TimelineController::toggle_linkage() {
    if (auto g = globals()) {
        g->timeline_state->write_linkage_enabled(!g->timeline_state->linkage_enabled());
        g->editor_state->set_linkage(g->timeline_state->linkage_enabled());
    }
}

void TimelineController::toggle_magnet() {
    if (auto g = globals()) {
        g->timeline_state->write_magnet_enabled(!g->timeline_state->magnet_enabled());
        g->editor_state->set_main_track_magnet(g->timeline_state->magnet_enabled());
    }
}

}  // namespace morvane::desktop::ui
