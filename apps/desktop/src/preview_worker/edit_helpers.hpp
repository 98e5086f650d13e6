// The small operations the worker's edit handlers share. They open no history group and publish
// nothing: a handler wraps them in begin_history_group, its edits, removal of the lanes it emptied,
// end_history_group (or rollback_history_group on the first failure) and one publish.
// Preview worker thread.
#pragma once

#include "morvane/engine/engine.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/track_kind.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace morvane::desktop::edit_helpers {

// The id an edit reports as made with that kind of change, or none.
template <class Id>
std::optional<Id> created_id(const engine::ApplyOutcome& outcome, engine::EngineChange::Kind kind) {
    const engine::EngineChange* change = outcome.change();
    if (change == nullptr || change->kind != kind) {
        return std::nullopt;
    }
    const auto* id = std::get_if<Id>(&change->target);
    return id == nullptr ? std::nullopt : std::optional<Id>(*id);
}

// Engine::apply with the outcome dropped; the engine error's display text on failure.
std::expected<void, std::string> apply_edit(engine::Engine& engine, engine::EditCommand command);

// "V2", "ADJ3": the kind's label and one more than the lanes of that kind.
std::string track_name(const models::Timeline& timeline, models::TrackKind kind);

// A new lane `from_end` entries before the end of the lane order (0: after the last).
std::expected<models::TrackId, std::string> add_track(engine::Engine& engine, models::TrackKind kind,
                                                      std::size_t from_end);

// A media clip takes its length from its source range; generated content lasts `duration` ticks,
// at least 1.
std::expected<models::ClipId, std::string> add_clip(engine::Engine& engine, models::TrackId track,
                                                    models::ClipSource content, std::int64_t duration,
                                                    std::int64_t start);

// The tick at the timeline's frame rate of this moment, as every edit command takes it.
models::RationalTime at_tick(const engine::Engine& engine, std::int64_t tick);

// The clips that act together with the clip: every clip whose link group is the clip's, in lane
// order and by start within a lane (ties by id); the clip alone without a group or off the timeline.
std::vector<models::ClipId> linked_group_of(const models::Timeline& timeline, models::ClipId clip);

// Applies the command `make(clip)` builds for each clip, in order, inside one history group that
// is closed after the last; the first failure rolls the group back and names its clip.
template <class Make>
std::expected<void, std::pair<models::ClipId, std::string>> apply_to_each(engine::Engine& engine,
                                                                          std::span<const models::ClipId> clips,
                                                                          Make&& make) {
    engine.begin_history_group();
    for (const models::ClipId clip : clips) {
        if (auto applied = apply_edit(engine, make(clip)); !applied) {
            (void)engine.rollback_history_group();
            return std::unexpected(std::pair{clip, std::move(applied.error())});
        }
    }
    engine.end_history_group();
    return {};
}

// The value within [low, high]; a value that is not finite becomes 0.
float clamp_finite(float value, float low, float high) noexcept;

// The colour adjustments the UI sends, each within -1 ..= 1.
models::ColorAdjustments clamped_adjustments(const models::ColorAdjustments& adjust) noexcept;

// A filter preset by the id the UI sends, trimmed, with its intensity within 0 ..= 1; none for a
// blank id.
std::optional<models::Filter> filter_choice(std::string_view preset, float intensity);

// Removes the lane when it exists, holds no clip and is neither pinned nor the main lane; a
// failed removal is logged.
void remove_track_if_empty(engine::Engine& engine, models::TrackId track);

// A media's length in timeline ticks, at least 1: its duration rescaled to the timeline's rate,
// halves away from zero.
std::int64_t media_length(const models::MediaSource& media, models::Rational timeline_rate);

// The lane a media item goes to: audio for sound without a picture, video otherwise.
models::TrackKind media_lane_kind(const models::MediaSource& media);

// The first start at or after `start` where `length` ticks overlap none of the lane's clips.
std::int64_t first_fit(const models::Track& track, std::int64_t start, std::int64_t length);

// The whole of a media: start 0 and its duration, at its own rate.
models::TimeRange whole_source(const models::MediaSource& media);

}  // namespace morvane::desktop::edit_helpers
