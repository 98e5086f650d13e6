// The edit timeline of one project: frame rate, tracks, lane order by zone with the main-track
// rule, the index from every clip to its track, markers in (tick, id) order and the canvas.
// Every refusal leaves the timeline unchanged (the two documented exceptions are noted below).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/models/clip.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/time.hpp"
#include "morvane/models/track.hpp"

namespace morvane::models {

enum class MarkerColor { Teal, Blue, Purple, Pink, Red, Orange, Yellow, Green };

struct Marker {
    MarkerId id;
    RationalTime tick;  // at the timeline's frame rate once added
    std::string name;
    MarkerColor color = MarkerColor::Teal;
    bool operator==(const Marker&) const = default;
};

enum class CanvasAspect { Auto, Wide16x9, Tall9x16, Square1x1, Portrait4x5, Cinema21x9 };

// "auto", "16:9", "9:16", "1:1", "4:5", "21:9".
std::string_view to_string(CanvasAspect aspect) noexcept;

struct CanvasSettings {
    CanvasAspect aspect = CanvasAspect::Auto;
    std::array<std::uint8_t, 3> background{0, 0, 0};  // red, green, blue

    bool is_default() const noexcept {
        return aspect == CanvasAspect::Auto && background == std::array<std::uint8_t, 3>{};
    }
    bool operator==(const CanvasSettings&) const = default;
};

// The capability flags of a clip as the timeline projection shows them, in their fixed order.
using ClipCapabilities = std::array<bool, 12>;

struct Timeline {
    Rational frame_rate{24, 1};
    std::map<TrackId, Track> tracks;
    std::vector<TrackId> order;  // lanes, sorted by zone
    std::map<ClipId, TrackId> clip_index;
    std::vector<Marker> markers;  // ascending (tick, id)
    CanvasSettings canvas;

    static Timeline make(Rational frame_rate);

    const Track* track(TrackId id) const;
    Track* track(TrackId id);
    const Clip* clip(ClipId id) const;
    Clip* clip(ClipId id);
    std::optional<TrackId> track_of_clip(ClipId id) const;
    const Marker* marker(MarkerId id) const;
    std::optional<TrackId> main_track() const;
    // The largest clip end tick (saturating at the 64-bit limit) at the frame rate.
    RationalTime duration() const;

    // Checks in order: duplicate id, unknown track, track kind, overlap (with the rate rule).
    std::expected<ClipId, ModelError> insert_clip(TrackId track, Clip clip);
    // Takes a clip off the timeline. When the index names a track that does not hold the clip,
    // the index entry is dropped all the same.
    std::optional<Clip> unindex_clip(ClipId id);

    TrackId push_track(Track track);
    TrackId insert_track_at(Track track, std::size_t index);
    std::optional<Track> remove_track(TrackId id);
    // Puts back a removed track (undo); a present track id or clip id is InvalidTimeRange.
    std::expected<TrackId, ModelError> restore_track(Track track, std::size_t index);
    std::expected<void, ModelError> move_track(TrackId id, std::size_t target);
    void sort_lanes();
    bool lane_zone_less(TrackId a, TrackId b) const;
    void normalize_main_track();

    // Refuses a negative tick, an unusable tick rate or a present id (InvalidTimeRange); the tick
    // is rescaled to the frame rate.
    std::expected<MarkerId, ModelError> add_marker(Marker marker);
    // When the new marker is refused, the old one is put back exactly as it was.
    std::expected<void, ModelError> update_marker(MarkerId id, RationalTime tick, std::string name, MarkerColor color);
    std::optional<Marker> remove_marker(MarkerId id);

    bool has_extracted_audio(ClipId id) const;
    bool clip_is_audible(ClipId id) const;

    bool operator==(const Timeline&) const = default;
};

}  // namespace morvane::models
