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

// The lane holding the clip, or none when the index or the track map has lost it.
const models::Track* holding_track(const Project& project, const models::Clip& clip);
// Refuses a clip on an audio lane: "clip N is on an audio lane; " + phrase.
Checked<void> require_visual_frame(const Project& project, const models::Clip& clip, std::string_view phrase);
// Refuses a lane that cannot hold media clips.
Checked<void> require_media_track(const models::Track& track);
// Refuses generated content for a tool that needs footage with a source file.
Checked<void> require_media_clip(const models::Clip& clip, std::string_view tool);

// Whether a clip's own sound plays, and where it plays instead: the first clip of an audio lane,
// in lane order, that shares its link group.
struct ClipSound {
    bool audible = false;
    const models::Clip* companion = nullptr;
};
ClipSound sound_of(const Project& project, const models::Clip& clip);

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

// Clip placement.
Lowered lower(const AddClip& call, const Project& project);
Lowered lower(const RippleInsert& call, const Project& project);
Lowered lower(const ExtractAudio& call, const Project& project);
Lowered lower(const DuplicateClip& call, const Project& project);
Lowered lower(const MoveClip& call, const Project& project);
Lowered lower(const SplitClip& call, const Project& project);
Lowered lower(const TrimClip& call, const Project& project);
Lowered lower(const RemoveClip& call, const Project& project);
Lowered lower(const RippleDelete& call, const Project& project);
Lowered lower(const ShiftClips& call, const Project& project);
Lowered lower(const LinkClips& call, const Project& project);
Lowered lower(const UnlinkClips& call, const Project& project);

// Picture, effects and transitions.
Lowered lower(const SetClipTransform& call, const Project& project);
Lowered lower(const SetClipCrop& call, const Project& project);
Lowered lower(const AddEffect& call, const Project& project);
Lowered lower(const RemoveEffect& call, const Project& project);
Lowered lower(const MoveEffect& call, const Project& project);
Lowered lower(const SetEffectParam& call, const Project& project);
Lowered lower(const AddTransition& call, const Project& project);
Lowered lower(const RemoveTransition& call, const Project& project);
Lowered lower(const SetTransition& call, const Project& project);

// Keyframes, parameters and speed.
Lowered lower(const SetParamKeyframe& call, const Project& project);
Lowered lower(const RemoveParamKeyframe& call, const Project& project);
Lowered lower(const SetParamConstant& call, const Project& project);
Lowered lower(const SetClipSpeed& call, const Project& project);
Lowered lower(const SetSpeedCurve& call, const Project& project);
Lowered lower(const SetClipPitch& call, const Project& project);

// Sound and looks.
Lowered lower(const SetClipAudio& call, const Project& project);
Lowered lower(const SetDenoise& call, const Project& project);
Lowered lower(const SetAudioRole& call, const Project& project);
Lowered lower(const SetClipMask& call, const Project& project);
Lowered lower(const SetClipChroma& call, const Project& project);
Lowered lower(const SetClipStabilize& call, const Project& project);
Lowered lower(const SetClipFilter& call, const Project& project);
Lowered lower(const SetClipAdjustments& call, const Project& project);
Lowered lower(const SetClipAnimation& call, const Project& project);

}  // namespace morvane::ai::validation
