// Where a dragged clip, clip edge or library item lands on the timeline: snapping to nearby
// frames, the collision test, the main track's magnet and trim limits. Pure functions of the
// projection; they never change it.
#pragma once

#include "preview_worker/project_view.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::desktop::snap {

// A dragged clip, never its own snap or collision target.
struct ClipRef {
    std::string_view track_id;
    std::string_view clip_id;
};

struct SnapResult {
    std::int32_t snap_frame = 0;  // where the guide line is drawn
    std::int32_t start_frame = 0;
    bool snapped = false;
    bool operator==(const SnapResult&) const = default;
};

struct ClipMoveTarget {
    std::string track_id;  // empty without a valid target
    std::int32_t insert_frame = 0;
    std::int32_t duration_frames = 0;
    std::int32_t start_frame = 0;
    std::int32_t snap_frame = 0;
    std::int32_t track_index = 0;
    bool snapped = false, magnet = false, blocked = false, unchanged = false, valid = false;
    bool operator==(const ClipMoveTarget&) const = default;
};

struct DragGhostRow {
    std::uint32_t color = 0;
    std::int32_t duration = 0;
    std::int32_t lane = 0;
    std::int32_t start = 0;
    bool operator==(const DragGhostRow&) const = default;
};

struct TrimResult {
    std::vector<DragGhostRow> ghosts;  // the linked partners after the same trim
    std::int32_t duration_frames = 0;
    std::int32_t start_frame = 0;
    std::int32_t snap_frame = 0;
    bool snapped = false, unchanged = false, valid = false;
    bool operator==(const TrimResult&) const = default;
};

struct DropTarget {
    std::string track_id;
    std::int32_t insert_frame = 0;
    std::int32_t start_frame = 0;
    std::int32_t snap_frame = 0;
    std::int32_t track_index = 0;
    bool snapped = false, magnet = false;
    bool operator==(const DropTarget&) const = default;
};

struct CutTarget {
    std::string clip_id;  // the clip that ends at the cut
    std::int32_t frame = 0;
    std::int32_t track_index = 0;
    bool found = false;
    bool operator==(const CutTarget&) const = default;
};

struct MagnetSlot {
    std::int32_t insert_frame = 0;
    std::int32_t start_frame = 0;
    bool unchanged = false;
    bool operator==(const MagnetSlot&) const = default;
};

struct TrimOptions {
    bool start_edge = false;  // the left edge; the right one otherwise
    bool linkage = false;
    bool magnet = false;
};

// Frame 0, the playhead, the markers, then every other clip's start and end in track and row
// order; among equally close targets the first wins. A threshold at or below 0 turns snapping
// off. The end edge snaps only when the clip is at least twice the threshold long. UI thread.
SnapResult snap_clip(const SequenceView& projection, std::optional<ClipRef> dragged, std::int32_t start,
                     std::int32_t duration, std::int32_t threshold, std::int32_t playhead);

// Whether [start, end) overlaps no row of the track other than `excluded`.
bool range_is_free(const TimelineTrackRow& track, std::int32_t start, std::int32_t end,
                   std::optional<std::string_view> excluded);

// The insertion point on the main track for a clip proposed at `start`: before the first row
// whose midpoint lies after it.
MagnetSlot magnet_slot(const TimelineTrackRow& track, std::int32_t start, std::optional<std::string_view> excluded);

ClipMoveTarget move_clip(const SequenceView& projection, ClipRef clip, std::int32_t delta, std::int32_t target_index,
                         std::int32_t playhead, std::int32_t threshold, bool magnet);

TrimResult trim_clip(const SequenceView& projection, ClipRef clip, std::int32_t delta, std::int32_t playhead,
                     std::int32_t threshold, TrimOptions options);

// `kind` is the TrackKind index of the track the item needs.
DropTarget place_new_clip(const SequenceView& projection, std::int32_t kind, std::int32_t duration, std::int32_t start,
                          std::int32_t target_index, std::int32_t playhead, std::int32_t threshold, bool magnet);

// The cut between two touching clips of the track nearest to the pointer, within the threshold.
CutTarget transition_cut(const SequenceView& projection, std::int32_t pointer, std::int32_t track_index,
                         std::int32_t threshold);

}  // namespace morvane::desktop::snap
