// The steps several tools' checks share: id resolution with the listing of what exists, the lane
// words, and the per-group lowering entry points the dispatch calls.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/ai/clip_records.hpp"
#include "morvane/ai/effect_records.hpp"
#include "morvane/ai/keyframe_records.hpp"
#include "morvane/ai/look_records.hpp"
#include "morvane/ai/marker_records.hpp"
#include "morvane/ai/validate_time.hpp"
#include "morvane/engine/edit_command.hpp"
#include "morvane/models/project.hpp"

namespace morvane::ai::validation {

using models::Project;
using Lowered = std::expected<engine::EditCommand, std::string>;

// Ascending, the 32 smallest, then " (and N more)"; "none" when empty.
std::string format_id_list(std::vector<std::uint64_t> ids);

Checked<const models::Clip*> resolve_clip(const Project& project, std::uint64_t id);
Checked<const models::Track*> resolve_track(const Project& project, std::uint64_t id);
Checked<const models::MediaSource*> resolve_media(const Project& project, std::uint64_t id);
Checked<const models::Marker*> resolve_marker(const Project& project, std::uint64_t id);

// "video", "audio", ...: the word refusals use for a lane's kind.
std::string_view kind_word(models::TrackKind kind);

// Seconds on the timeline as a time at its rate; refusals name `field`.
Checked<models::RationalTime> timeline_time(const Project& project, double seconds, std::string_view field);

// Tracks and markers.
Lowered lower(const AddTrack& call, const Project& project);
Lowered lower(const RemoveTrack& call, const Project& project);
Lowered lower(const SetTrackEnabled& call, const Project& project);
Lowered lower(const SetTrackMuted& call, const Project& project);
Lowered lower(const SetTrackLocked& call, const Project& project);
Lowered lower(const AddMarker& call, const Project& project);
Lowered lower(const RemoveMarker& call, const Project& project);
Lowered lower(const SetMarker& call, const Project& project);
Lowered lower(const SetCanvas& call, const Project& project);

// Generated content.
Lowered lower(const AddGenerated& call, const Project& project);
Lowered lower(const SetGenerator& call, const Project& project);

}  // namespace morvane::ai::validation
