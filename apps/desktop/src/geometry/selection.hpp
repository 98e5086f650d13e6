// The rules of the timeline's clip selection: linked clips go together when linkage is on, a
// range skips locked lanes, the primary clip is the first by lane then time, and ids of clips
// that no longer exist are dropped. Pure functions of the projection; UI thread.
#pragma once

#include "preview_worker/project_view.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::desktop::selection {

struct TimelineSelection {
    std::string clip_id;   // the primary clip
    std::string track_id;  // its lane
    std::vector<std::string> clip_ids;
    bool operator==(const TimelineSelection&) const = default;
};

// One clip of the projection with what the rules read of its lane. The texts borrow from the
// projection, which outlives every query.
struct ClipEntry {
    std::string_view track_id;
    std::string_view clip_id;
    std::string_view link_group;
    std::uint32_t track_index = 0;
    std::uint32_t color = 0;
    std::int32_t start_frame = 0;
    std::int32_t duration_frames = 0;
    models::TrackKind kind = models::TrackKind::Video;
    bool locked = false;
};

// Every row of every lane, lanes in order, rows in order; locked, hidden and audio lanes included.
std::vector<ClipEntry> clip_entries(const SequenceView& projection);
// The clip's link group ordered by lane then start when linkage is on, else the id alone.
std::vector<std::string> link_group_ids(std::span<const ClipEntry> entries, std::string_view clip_id, bool linkage);
bool selection_contains(std::span<const std::string> selected, std::string_view clip_id);

bool has_linked(const SequenceView& projection, std::span<const std::string> selected);
TimelineSelection reconcile(const SequenceView& projection, std::span<const std::string> selected,
                            std::string_view primary);
// Lanes are in lane units: lane k covers [k, k + 1).
TimelineSelection select_range(const SequenceView& projection, std::int32_t from_frame, std::int32_t to_frame,
                               float lane_from, float lane_to, bool linkage);
TimelineSelection select_clip(const SequenceView& projection, std::string_view track_id, std::string_view clip_id,
                              bool linkage);
TimelineSelection toggle_clip(const SequenceView& projection, std::string_view track_id, std::string_view clip_id,
                              std::span<const std::string> selected, bool linkage);

}  // namespace morvane::desktop::selection
