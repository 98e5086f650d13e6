// Dragging the selected clips as a group: ghosts where they lie and the plan of a move with
// snapping of the grabbed clip's edges, a change of lane, collisions with the clips that stay,
// and fallbacks when the preferred placement does not fit. Pure; UI thread.
#pragma once

#include "geometry/snap.hpp"
#include "preview_worker/project_view.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::desktop::group_drag {

struct ClipMoveRow {
    std::string clip_id;
    std::string track_id;  // the destination lane
    std::int32_t start_frame = 0;
    bool operator==(const ClipMoveRow&) const = default;
};

struct DragPlan {
    std::vector<snap::DragGhostRow> ghosts;
    std::vector<ClipMoveRow> moves;
    std::int32_t delta_frames = 0;
    std::int32_t lane_delta = 0;
    std::int32_t snap_frame = 0;
    bool snapped = false;
    bool unchanged = true;
    bool valid = false;
    bool operator==(const DragPlan&) const = default;
};

struct GroupMoveRequest {
    std::string_view track_id;  // of the grabbed clip
    std::string_view clip_id;
    std::int32_t delta = 0;
    std::int32_t target_lane = 0;
    std::int32_t playhead = 0;
    std::int32_t threshold = 0;  // frames; below 1 nothing snaps
};

// The selected clips where they lie, by lane then start.
std::vector<snap::DragGhostRow> drag_ghost_rows(const SequenceView& projection, std::span<const std::string> selected);
// An empty selection, a grabbed clip outside it or a move that fits nowhere gives the invalid plan.
DragPlan plan_group_move(const SequenceView& projection, std::span<const std::string> selected,
                         const GroupMoveRequest& request);

}  // namespace morvane::desktop::group_drag
