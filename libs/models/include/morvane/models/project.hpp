// The project document: one timeline, the media pool its media clips draw from, a name, free
// metadata and the schema record of its file, with every validated edit of the timeline.
//
// The edit contract: an edit checks everything first, in its fixed order, and returns the first
// failure as one ModelError; a failed edit leaves the project == to what it was (only the clip id
// counter may have moved on). Every time passed in carries the timeline's frame rate, else
// "rate mismatch: expected <timeline rate>, got <rate>". A project is owned and changed by one
// thread at a time (the engine's); other threads work on copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/models/error.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/project_schema.hpp"
#include "morvane/models/time.hpp"
#include "morvane/models/timeline.hpp"
#include "morvane/models/transform.hpp"

namespace morvane::models {

// Every track's transition list in lane order, taken before a structural edit so that undoing
// the edit can put back the transitions the edit made invalid.
using TransitionSnapshot = std::vector<std::pair<TrackId, std::vector<Transition>>>;

// A transition taken off its lane, with its position in the lane's list before it was taken.
struct DroppedTransition {
    TrackId track;
    std::size_t position = 0;
    Transition transition;
    bool operator==(const DroppedTransition&) const = default;
};

// In lane order, positions ascending within a lane.
using DroppedTransitions = std::vector<DroppedTransition>;

struct ProjectMetadata {
    std::string description;
    std::optional<std::string> author;
    std::string agent_rules;  // added to every assistant prompt of this project
    bool operator==(const ProjectMetadata&) const = default;
};

// An entry of the media pool.
struct MediaSource {
    MediaId id;
    std::string path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rational frame_rate{24, 1};
    RationalTime duration;  // bounds every source range, except for still images
    bool has_audio = false;
    bool is_image = false;
    bool operator==(const MediaSource&) const = default;
};

// The pixel size of a project's canvas.
struct CanvasSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const CanvasSize&) const = default;
};

// The side with its lowest bit cleared, at least 2: 4:2:0 frames need even sides, so every frame
// size the editor encodes or composites goes through it (0 and 1 become 2, 1919 becomes 1918).
std::uint32_t even_side(std::uint32_t side) noexcept;

// The pool's paths as the duplicate check compares them: each entry's path with its components
// spelled out, and its canonical form taken when the entry entered the pool. Bookkeeping beside
// the pool, never part of the project's value; a pool filled by other means is not indexed until
// reindex_media, and lookups then compare entry by entry.
struct MediaPathIndex {
    struct Entry {
        std::string path;                      // the path the keys were made from
        std::string key;                       // its components
        std::optional<std::string> canonical;  // the components of its canonical form
    };
    std::map<MediaId, Entry> entries;
    std::multimap<std::string, MediaId> by_key;
    std::multimap<std::string, MediaId> by_canonical;

    bool operator==(const MediaPathIndex&) const noexcept { return true; }
};

struct Project {
    ProjectSchema schema = ProjectSchema::current();
    std::uint64_t id = 0;
    std::string name;
    ProjectMetadata metadata;
    std::map<MediaId, MediaSource> media_pool;  // stored as "media"
    MediaPathIndex media_paths;
    Timeline timeline;

    // The current schema, a fresh project id, the name, default metadata, an empty pool and an
    // empty timeline at num/den. Fails only when the project id counter is exhausted.
    static std::expected<Project, ModelError> make(std::string name, std::int32_t num, std::int32_t den);

    // What the editor starts with: "untitled" at 24/1 with one Video track "Main", the main track.
    static std::expected<Project, ModelError> make_default();

    const Clip* clip(ClipId clip_id) const { return timeline.clip(clip_id); }
    const MediaSource* media(MediaId id) const;
    // The canvas preset's size (the short side 1080), or for the automatic canvas the even size of
    // the largest visual media a non-audio lane shows (hidden lanes count; stills and sound do
    // not), 1920x1080 without one. Reads only; never fails.
    CanvasSize canvas_size() const;
    // Every pool entry once, as (MediaId, MediaSource) pairs.
    const std::map<MediaId, MediaSource>& media_iter() const noexcept { return media_pool; }

    // The entry whose path names the same file: equal as paths, or equal canonical forms when
    // both exist. Never fails.
    std::optional<MediaId> media_by_path(const std::filesystem::path& path) const;

    // Stores the record under its own id, replacing any entry with that id.
    MediaId add_media(MediaSource source);
    // Indexes every pool entry's path anew (after the pool was filled directly, as a load does).
    void reindex_media();

    // Refused while any clip of any track still names the media (MediaInUse), or when the pool
    // has no such entry (UnknownMedia).
    std::expected<MediaSource, ModelError> remove_media(MediaId id);

    // The twelve capability flags of a clip on a track of `kind`, as the timeline projection
    // shows them.
    ClipCapabilities clip_capabilities(const Clip& clip, TrackKind kind) const;

    // --- Placement (the clip id counter issues every new clip's id) ---

    // A new clip showing the media range at `start`; its length is the range's, at the timeline
    // rate and at least one tick. The start may be negative.
    std::expected<ClipId, ModelError> add_clip(TrackId track, MediaId media, TimeRange source, RationalTime start);
    // A new generated clip over `range`, after its text effect preset is applied and validated.
    std::expected<ClipId, ModelError> add_generated_clip(TrackId track, Generator content, TimeRange range);
    // To `start` (not negative) on the same or another track, keeping id, link and settings.
    std::expected<void, ModelError> move_clip(ClipId clip, TrackId track, RationalTime start);
    // A new placement; the media range follows the moved edges through speed and direction.
    std::expected<void, ModelError> trim_clip(ClipId clip, TimeRange range);
    // A full copy at `start` with a new id and no link group.
    std::expected<ClipId, ModelError> duplicate_clip(ClipId clip, TrackId track, RationalTime start);
    // Takes a clip off the timeline; none when no clip has that id. Never fails.
    std::optional<Clip> remove_clip(ClipId clip);
    // Moves every clip of the track starting at or after `from` by `delta`; the new start of the
    // earliest moved clip, or none when nothing moved. Every moving clip is checked before any
    // moves.
    std::expected<std::optional<RationalTime>, ModelError> shift_clips(TrackId track, RationalTime from,
                                                                       RationalTime delta);
    // Removes a clip and pulls the later clips of its track left by its duration; the removed
    // clip. Every moving clip is checked before anything changes.
    std::expected<Clip, ModelError> ripple_delete(ClipId clip);

    // --- Splitting ---

    // Cuts the clip at `time` (strictly inside it): the clip keeps its id as the left part; the
    // id of the new right part.
    std::expected<ClipId, ModelError> split_clip(ClipId clip, RationalTime time);

    // --- Transitions (addressed by their left clip) ---

    // Adds or replaces the transition at the clip's right junction, 24 ticks long.
    std::expected<void, ModelError> add_transition(ClipId left, std::string_view transition_id);
    std::expected<void, ModelError> remove_transition(ClipId left);
    // Durations below 1 are stored as 1.
    std::expected<void, ModelError> set_transition(ClipId left, std::int64_t duration);
    bool any_transitions() const;
    TransitionSnapshot snapshot_transitions() const;
    // Tracks that no longer exist are skipped; tracks not in the snapshot keep their lists.
    void restore_transitions(TransitionSnapshot snapshot);
    // Drops every transition whose clips no longer abut; true when one was dropped.
    bool prune_transitions();
    // The same result as prune_transitions, found by looking only at the transitions of clips
    // touched since the last check (every transition of a lane not checked yet); hands back
    // what it dropped.
    DroppedTransitions prune_watched_transitions();
    // Puts dropped transitions back where they were, on lanes that still exist.
    void reinsert_transitions(const DroppedTransitions& dropped);
    // Takes them off again by position: the inverse of reinsert_transitions.
    void drop_transitions(const DroppedTransitions& dropped);
    // Has every lane's transitions checked whole at the next watched prune.
    void forget_transition_checks();

    // --- Audio and speed ---

    // A given volume (0..=10) replaces the whole volume parameter; both fades are always written.
    std::expected<void, ModelError> set_clip_audio(ClipId clip, std::optional<float> volume, RationalTime fade_in,
                                                   RationalTime fade_out);
    // Keeps the beats inside the source range, sorted and unique; the previous beat list.
    std::expected<std::vector<std::int64_t>, ModelError> set_clip_beats(ClipId clip, std::vector<std::int64_t> beats);
    std::expected<void, ModelError> set_clip_pitch(ClipId clip, bool preserve);
    // The previous flag.
    std::expected<bool, ModelError> set_denoise(ClipId clip, bool denoise);
    std::expected<void, ModelError> set_audio_role(ClipId clip, std::optional<AudioRole> role);
    // A new constant speed and direction; the clip's length follows.
    std::expected<void, ModelError> set_clip_speed(ClipId clip, Rational speed, bool reversed);
    // A new speed curve (none removes the ramp); the clip's length follows.
    std::expected<void, ModelError> set_speed_curve(ClipId clip, std::optional<ScalarParam> curve);
    // The length in timeline ticks a media clip takes at `speed` with `curve`.
    std::expected<std::int64_t, ModelError> retimed_duration(const Clip& clip, Rational speed,
                                                             const ScalarParam& curve) const;

    // --- Looks (refused on Audio tracks), content and template slots ---

    // The shared test of the mask, chroma key and stabilisation edits; changes nothing.
    std::expected<void, ModelError> check_visual_media_clip(ClipId clip, std::string_view feature) const;
    std::expected<void, ModelError> set_clip_crop(ClipId clip, CropRect crop, bool flip_h, bool flip_v);
    std::expected<void, ModelError> set_clip_mask(ClipId clip, std::optional<Mask> mask);
    std::expected<void, ModelError> set_clip_chroma(ClipId clip, std::optional<ChromaKey> chroma);
    std::expected<void, ModelError> set_clip_stabilize(ClipId clip, std::optional<StabilizeLevel> level);
    std::expected<void, ModelError> set_clip_filter(ClipId clip, std::optional<Filter> filter);
    std::expected<void, ModelError> set_clip_lut(ClipId clip, std::optional<Lut> lut);
    std::expected<void, ModelError> set_clip_adjustments(ClipId clip, ColorAdjustments adjust);
    // A combo animation excludes the entrance and exit ones, and the other way round.
    std::expected<void, ModelError> set_clip_animation(ClipId clip, AnimationSlot slot,
                                                       std::optional<AnimationRef> animation);
    std::expected<void, ModelError> set_generator(ClipId clip, Generator generator);
    // New media content; placement, speed and every other setting stay.
    std::expected<void, ModelError> replace_clip_media(ClipId clip, MediaId media, TimeRange source);
    std::expected<void, ModelError> set_clip_replaceable(ClipId clip, std::optional<Replaceable> slot);
    std::expected<void, ModelError> set_clip_text_editable(ClipId clip, bool editable);

    // --- Effects and animatable parameters ---

    // The index of the new effect at the end of the chain.
    std::expected<std::size_t, ModelError> add_effect(ClipId clip, std::string_view effect_id);
    std::expected<void, ModelError> move_effect(ClipId clip, std::size_t from, std::size_t to);
    std::expected<void, ModelError> remove_effect(ClipId clip, std::size_t index);
    std::expected<void, ModelError> set_effect_param(ClipId clip, std::uint32_t effect, std::uint32_t param,
                                                     float value);
    // Without a time every member becomes constant; with one, keyframed members get a keyframe
    // at that time clamped into the clip.
    std::expected<void, ModelError> set_clip_transform(ClipId clip, const TransformSample& sample,
                                                       std::optional<RationalTime> time);
    std::expected<void, ModelError> set_param_constant(ClipId clip, const ParamTarget& target, const ParamValue& value);
    std::expected<void, ModelError> set_param_keyframe(ClipId clip, const ParamTarget& target, RationalTime time,
                                                       const ParamValue& value, Easing easing);
    std::expected<void, ModelError> remove_param_keyframe(ClipId clip, const ParamTarget& target, RationalTime time);
    // The clip-local tick of a timeline time inside the clip.
    std::expected<std::int64_t, ModelError> keyframe_tick(ClipId clip, RationalTime time) const;

    bool operator==(const Project&) const = default;
};

}  // namespace morvane::models
