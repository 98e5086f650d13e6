// The small operations the worker's edit handlers share. They open no history group and publish
// nothing: a handler wraps them in begin_history_group, its edits, removal of the lanes it emptied,
// end_history_group (or rollback_history_group on the first failure) and one publish.
// Preview worker thread.
#pragma once

#include "morvane/engine/engine.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/track_kind.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace morvane::desktop::edit_helpers {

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

// Removes the lane when it exists, holds no clip and is neither pinned nor the main lane; a
// failed removal is logged.
void remove_track_if_empty(engine::Engine& engine, models::TrackId track);

}  // namespace morvane::desktop::edit_helpers
