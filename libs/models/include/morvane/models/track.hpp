// One timeline lane: its kind and flags, its clips by id and the transitions between abutting
// clips, with the queries the edits use to place clips (overlap, clip at a time, abutment).
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "morvane/models/clip.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/track_kind.hpp"

namespace morvane::models {

// Whether a track of this kind may hold a clip with this content.
bool accepts_generator(TrackKind kind, const ClipSource& content) noexcept;

// A blend between two abutting clips of one track, addressed by its left clip.
struct Transition {
    ClipId left;
    ClipId right;
    std::string transition_id;
    std::int64_t duration = 1;  // ticks, at least 1

    // The duration is raised to 1 when below it.
    static Transition make(ClipId left, ClipId right, std::string transition_id, std::int64_t duration);

    bool operator==(const Transition&) const = default;
};

// Bookkeeping beside a lane's data, never part of its value: the clips of the lane that were
// handed out for change, put on or taken off it since its transitions were last checked. A
// checked lane's transitions were all valid at that check, so only the transitions of these
// clips can have become invalid since; a lane built or loaded by other means starts unchecked.
struct TransitionWatch {
    std::vector<ClipId> touched;
    bool checked = false;

    bool operator==(const TransitionWatch&) const noexcept { return true; }
};

// The lane's clips ordered by start, so an overlap test looks at the clips near a span instead
// of the whole lane. Clips handed out for change since the last settle are suspects: their
// entries may be stale, so queries test them from the clip itself. Bookkeeping beside the
// lane's data, never part of its value; a lane whose map was filled by other means is not
// indexed until it settles, and queries then scan it whole.
struct PlacementIndex {
    struct Slot {
        std::int64_t start = 0;
        std::int64_t duration = 0;
        Rational rate;
    };
    std::set<std::pair<std::int64_t, ClipId>> by_start;
    std::map<ClipId, Slot> slots;
    std::multiset<std::int64_t> durations;
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> rates;
    std::size_t empty_clips = 0;
    std::vector<ClipId> suspects;
    bool built = false;

    bool operator==(const PlacementIndex&) const noexcept { return true; }
};

struct Track {
    TrackId id;
    TrackKind kind = TrackKind::Video;
    std::string name;
    bool enabled = true;
    bool muted = false;
    bool locked = false;
    bool pinned = false;
    bool main = false;
    bool duck_source = false;
    std::map<ClipId, Clip> clips;
    std::vector<Transition> transitions;
    TransitionWatch watch;
    PlacementIndex placement;

    // A new enabled, unmuted, unlocked lane without clips.
    static Track make(TrackId id, TrackKind kind, std::string name);

    const Clip* clip(ClipId id) const;
    // Notes the clip as touched: whatever the caller changes, its transitions are checked again.
    Clip* clip(ClipId id);
    // Notes a clip whose place on this lane changed (or that came or went) without clip(id).
    void touch(ClipId id);
    // Brings the placement index up to date with the clips: suspects are indexed anew, a lane
    // that was never indexed (or whose map changed behind it) is indexed whole.
    void settle_placement();

    // All clips by start tick, ties by ascending id.
    std::vector<const Clip*> clips_sorted() const;

    // The largest end tick over the clips, 0 without clips (exact even near the 64-bit limits).
    Int128 end_tick() const noexcept;

    bool clips_abut(ClipId left, ClipId right) const;

    // Whether the span overlaps a clip of the track other than `ignore`. A clip at another start
    // rate is a rate mismatch (expected: the span's rate). Half-open spans; empty spans never
    // overlap.
    std::expected<bool, ModelError> check_overlap(const TimeRange& span, std::optional<ClipId> ignore = {}) const;

    // The furthest end among the clips that start before `end` and end after `start`, comparing
    // ticks whatever their rate; none when no clip does.
    std::optional<Int128> furthest_end_meeting(Int128 start, Int128 end) const;

    // The first clip whose span holds t, or none.
    std::expected<const Clip*, ModelError> clip_at(RationalTime t) const;

    const Transition* transition_from(ClipId left) const;
    // Replaces the transition with the same left clip in place, or appends.
    void upsert_transition(Transition transition);
    // Drops every transition whose clips no longer abut; true when one was dropped.
    bool prune_transitions();
    // Drops the invalid transitions the watch points at (every invalid one on an unchecked
    // lane) and hands each back with its position in the list before the drop, ascending.
    std::vector<std::pair<std::size_t, Transition>> prune_watched_transitions();

    bool operator==(const Track&) const = default;
};

}  // namespace morvane::models
