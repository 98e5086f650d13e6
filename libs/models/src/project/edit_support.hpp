// Lookups and failure builders shared by the project's edits. Each lookup reports the error its
// edits promise for a missing clip or track, so the edits read as their list of checks.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "morvane/models/error.hpp"
#include "morvane/models/project.hpp"

namespace morvane::models::edit {

template <class T = void>
using Result = std::expected<T, ModelError>;

inline std::unexpected<ModelError> fail(ModelError error) { return std::unexpected(std::move(error)); }
inline std::unexpected<ModelError> invalid(std::string text) {
    return fail(ModelError::invalid_parameter(std::move(text)));
}
inline std::unexpected<ModelError> invalid_range() { return fail(ModelError::InvalidTimeRange{}); }
inline std::unexpected<ModelError> unknown_clip(ClipId id) { return fail(ModelError::UnknownClip{id}); }

// Times handed to an edit carry the timeline's rate.
inline Result<> expect_timeline_rate(const Timeline& timeline, RationalTime time) {
    return time.expect_rate(timeline.frame_rate);
}

// Keeps the constness of the timeline in the pointers handed back.
template <class TimelineT, class T>
using Like = std::conditional_t<std::is_const_v<TimelineT>, const T, T>;

// The clip wherever it lies (clip index, then its track), else UnknownClip.
template <class TimelineT>
Result<Like<TimelineT, Clip>*> find_clip(TimelineT& timeline, ClipId id) {
    auto* clip = timeline.clip(id);
    if (clip == nullptr) {
        return unknown_clip(id);
    }
    return clip;
}

// The track the clip index names for the clip: UnknownClip when the clip is not indexed,
// UnknownTrack when the track is gone.
template <class TimelineT>
Result<Like<TimelineT, Track>*> indexed_track(TimelineT& timeline, ClipId id) {
    const auto track_id = timeline.track_of_clip(id);
    if (!track_id) {
        return unknown_clip(id);
    }
    auto* track = timeline.track(*track_id);
    if (track == nullptr) {
        return fail(ModelError::UnknownTrack{*track_id});
    }
    return track;
}

// The indexed track, refused when it is an Audio lane (looks, effects and transform edits).
template <class TimelineT>
Result<Like<TimelineT, Track>*> visual_track(TimelineT& timeline, ClipId id) {
    auto track = indexed_track(timeline, id);
    if (track && (*track)->kind == TrackKind::Audio) {
        return fail(ModelError::TrackKindMismatch{(*track)->id, TrackKind::Audio});
    }
    return track;
}

template <class TrackT>
Result<Like<TrackT, Clip>*> clip_on(TrackT& track, ClipId id) {
    auto* clip = track.clip(id);
    if (clip == nullptr) {
        return unknown_clip(id);
    }
    return clip;
}

// A clip with the track that holds it.
template <class TimelineT>
struct Placed {
    Like<TimelineT, Track>* track;
    Like<TimelineT, Clip>* clip;
};

// The indexed track (optionally refusing Audio lanes), then the clip on it.
template <class TimelineT>
Result<Placed<TimelineT>> placed_clip(TimelineT& timeline, ClipId id, bool visual_only) {
    auto track = visual_only ? visual_track(timeline, id) : indexed_track(timeline, id);
    if (!track) {
        return fail(std::move(track.error()));
    }
    auto clip = clip_on(**track, id);
    if (!clip) {
        return fail(std::move(clip.error()));
    }
    return Placed<TimelineT>{*track, *clip};
}

// Whether `span` is free on `track` apart from `ignore`: an overlap is the Overlap error of the
// track, a clip at another rate the rate mismatch of the overlap test.
Result<> check_free(const Track& track, const TimeRange& span, std::optional<ClipId> ignore);

// A clip's gain: finite, 0 mutes, 10 at most.
inline constexpr float kMaxVolume = 10.0f;
Result<> check_volume(float volume);

// The clip, which must show a media range; `refusal` is the message for generated content.
template <class TimelineT>
Result<Like<TimelineT, Clip>*> find_media_clip(TimelineT& timeline, ClipId id, const char* refusal) {
    auto clip = find_clip(timeline, id);
    if (clip && !(*clip)->is_media()) {
        return invalid(refusal);
    }
    return clip;
}

// The length and bounds of a new source range into `media` (its rate checked before): at least
// one tick, starting at 0 or later and, unless the media is a still image, ending inside it.
Result<> check_source_extent(const MediaSource& media, const TimeRange& source);

}  // namespace morvane::models::edit
