#include "geometry/group_drag.hpp"

#include "geometry/frames.hpp"
#include "geometry/selection.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace morvane::desktop::group_drag {
namespace {

using geometry::add_frames;
using selection::ClipEntry;

std::int32_t entry_end(const ClipEntry& e) { return add_frames(e.start_frame, e.duration_frames); }

bool order_less(const ClipEntry* a, const ClipEntry* b) {
    return a->track_index != b->track_index ? a->track_index < b->track_index : a->start_frame < b->start_frame;
}

struct Split {
    std::vector<const ClipEntry*> selected;
    std::vector<const ClipEntry*> others;
};

Split split(const std::vector<ClipEntry>& entries, std::span<const std::string> ids) {
    Split out;
    for (const ClipEntry& entry : entries) {
        (selection::selection_contains(ids, entry.clip_id) ? out.selected : out.others).push_back(&entry);
    }
    return out;
}

// The snap of the grabbed clip's edges a (start) and b (end) for the time offset w.
struct Snap {
    std::int64_t offset = 0;
    std::int32_t target = 0;
    std::int64_t distance = 0;
    bool snapped = false;

    void consider(std::int64_t w, std::int32_t target_frame, std::int32_t edge, std::int64_t threshold) {
        const std::int64_t d = std::llabs(std::int64_t{target_frame} - edge);
        if (d <= threshold && (!snapped || d < distance)) {
            *this = {w + (std::int64_t{target_frame} - edge), target_frame, d, true};
        }
    }
};

bool fits(const SequenceView& projection, const Split& split, std::int64_t offset, std::int64_t lane_offset) {
    const auto lanes = static_cast<std::int64_t>(projection.tracks.size());
    for (const ClipEntry* entry : split.selected) {
        const std::int64_t lane = std::int64_t{entry->track_index} + lane_offset;
        if (lane < 0 || lane >= lanes) {
            return false;
        }
        const TimelineTrackRow& destination = projection.tracks[static_cast<std::size_t>(lane)];
        if (destination.kind != entry->kind || destination.locked) {
            return false;
        }
        const std::int32_t start = add_frames(entry->start_frame, offset);
        const std::int32_t end = add_frames(start, entry->duration_frames);
        for (const ClipEntry* other : split.others) {
            if (other->track_index == lane && other->start_frame < end && start < entry_end(*other)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<snap::DragGhostRow> drag_ghost_rows(const SequenceView& projection, std::span<const std::string> selected) {
    const auto entries = selection::clip_entries(projection);
    auto chosen = split(entries, selected).selected;
    std::stable_sort(chosen.begin(), chosen.end(), order_less);
    std::vector<snap::DragGhostRow> rows;
    rows.reserve(chosen.size());
    for (const ClipEntry* entry : chosen) {
        rows.push_back(
            {entry->color, entry->duration_frames, static_cast<std::int32_t>(entry->track_index), entry->start_frame});
    }
    return rows;
}

DragPlan plan_group_move(const SequenceView& projection, std::span<const std::string> selected,
                         const GroupMoveRequest& request) {
    const auto entries = selection::clip_entries(projection);
    Split parts = split(entries, selected);
    if (parts.selected.empty()) {
        return {};
    }
    const auto grabbed = std::find_if(parts.selected.begin(), parts.selected.end(), [&](const ClipEntry* e) {
        return e->track_id == request.track_id && e->clip_id == request.clip_id;
    });
    if (grabbed == parts.selected.end()) {
        return {};
    }
    const ClipEntry& g = **grabbed;
    const bool one_kind = std::all_of(parts.selected.begin(), parts.selected.end(),
                                      [&](const ClipEntry* e) { return e->kind == parts.selected.front()->kind; });
    const std::int64_t lane_offset = one_kind ? std::int64_t{request.target_lane} - g.track_index : 0;
    std::int64_t earliest = parts.selected.front()->start_frame;
    for (const ClipEntry* e : parts.selected) {
        earliest = std::min<std::int64_t>(earliest, e->start_frame);
    }
    const std::int64_t w = std::max<std::int64_t>(request.delta, -earliest);

    Snap snap;
    if (request.threshold >= 1) {
        const std::int64_t d = request.threshold;
        const std::int32_t a = add_frames(g.start_frame, w);
        const std::int32_t b = add_frames(entry_end(g), w);
        const std::int64_t da = std::llabs(std::int64_t{a}), db = std::llabs(std::int64_t{b});
        if (db < da && db <= d) {
            snap = {w - b, 0, db, true};
        } else if (da <= d) {
            snap = {w - a, 0, da, true};
        }
        snap.consider(w, request.playhead, a, d);
        snap.consider(w, request.playhead, b, d);
        for (const ClipEntry* other : parts.others) {
            const std::int32_t s = other->start_frame, e = entry_end(*other);
            snap.consider(w, s, a, d);
            snap.consider(w, s, b, d);
            snap.consider(w, e, a, d);
            snap.consider(w, e, b, d);
        }
        if (snap.snapped && snap.offset < -earliest) {
            snap = {};
        }
    }

    struct Candidate {
        std::int64_t offset, lanes;
        bool snapped;
    };
    std::vector<Candidate> candidates;
    if (snap.snapped) {
        candidates.push_back({snap.offset, lane_offset, true});
    }
    candidates.push_back({w, lane_offset, false});
    if (lane_offset != 0) {
        if (snap.snapped) {
            candidates.push_back({snap.offset, 0, true});
        }
        candidates.push_back({w, 0, false});
    }
    const auto accepted = std::find_if(candidates.begin(), candidates.end(),
                                       [&](const Candidate& c) { return fits(projection, parts, c.offset, c.lanes); });
    if (accepted == candidates.end()) {
        return {};
    }

    std::stable_sort(parts.selected.begin(), parts.selected.end(), order_less);
    DragPlan plan;
    for (const ClipEntry* entry : parts.selected) {
        const auto lane = static_cast<std::size_t>(std::int64_t{entry->track_index} + accepted->lanes);
        const TimelineTrackRow& destination = projection.tracks[lane];
        const std::int32_t start = add_frames(entry->start_frame, accepted->offset);
        plan.ghosts.push_back({destination.color, entry->duration_frames, static_cast<std::int32_t>(lane), start});
        plan.moves.push_back({std::string(entry->clip_id), destination.id, start});
    }
    plan.delta_frames = geometry::clamp_frame(accepted->offset);
    plan.lane_delta = geometry::clamp_frame(accepted->lanes);
    plan.snapped = accepted->snapped;
    plan.snap_frame = accepted->snapped ? snap.target : 0;
    plan.unchanged = accepted->offset == 0 && accepted->lanes == 0;
    plan.valid = true;
    return plan;
}

}  // namespace morvane::desktop::group_drag
