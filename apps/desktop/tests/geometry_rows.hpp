// Small projection rows for the geometry tests: a clip where it lies and a lane holding clips.
#pragma once

#include "preview_worker/project_view.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvane::desktop::testing {

// Head and tail room as a generated clip has them: practically unlimited.
inline TimelineClipRow clip_row(std::string id, std::int32_t start, std::int32_t duration, std::string link = {}) {
    TimelineClipRow row;
    row.id = std::move(id);
    row.start = start;
    row.duration = duration;
    row.link_id = std::move(link);
    row.head_room = 536'870'911;
    row.tail_room = 536'870'911;
    return row;
}

inline TimelineTrackRow lane_row(std::string id, models::TrackKind kind, std::vector<TimelineClipRow> clips,
                                 std::uint32_t color = 0) {
    TimelineTrackRow track;
    track.id = std::move(id);
    track.kind = kind;
    track.color = color;
    track.clips = std::move(clips);
    return track;
}

}  // namespace morvane::desktop::testing
