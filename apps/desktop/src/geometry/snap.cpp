#include "geometry/snap.hpp"

#include "geometry/frames.hpp"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace morvane::desktop::snap {
namespace {

using geometry::add_frames;
using geometry::clip_end;
using models::TrackKind;

constexpr std::int32_t no_next_start = 1'073'741'823;

// Takes a candidate only when it is within the threshold and strictly closer than the one taken.
class Snapper {
public:
    Snapper(std::int32_t start, std::int32_t duration, std::int32_t threshold)
        : start_(start),
          end_(add_frames(start, duration)),
          duration_(duration),
          threshold_(threshold),
          end_edge_(std::int64_t{duration} >= 2 * std::int64_t{threshold}),
          result_{start, start, false} {}

    void target(std::int32_t frame) {
        consider(start_, frame, frame);
        if (end_edge_) {
            consider(end_, frame, add_frames(frame, -std::int64_t{duration_}));
        }
    }
    const SnapResult& result() const { return result_; }

private:
    void consider(std::int32_t edge, std::int32_t frame, std::int32_t start) {
        const std::int64_t distance = std::llabs(std::int64_t{edge} - frame);
        if (distance <= threshold_ && (!taken_ || distance < distance_)) {
            taken_ = true;
            distance_ = distance;
            result_ = {frame, start, true};
        }
    }

    std::int32_t start_, end_, duration_, threshold_;
    bool end_edge_;
    bool taken_ = false;
    std::int64_t distance_ = 0;
    SnapResult result_;
};

struct Found {
    std::size_t track = 0;
    std::size_t row = 0;
};

std::optional<Found> find_clip(const SequenceView& projection, ClipRef clip) {
    for (std::size_t t = 0; t < projection.tracks.size(); ++t) {
        if (projection.tracks[t].id != clip.track_id) {
            continue;
        }
        const auto& clips = projection.tracks[t].clips;
        for (std::size_t r = 0; r < clips.size(); ++r) {
            if (clips[r].id == clip.clip_id) {
                return Found{t, r};
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::size_t> first_main_track(const SequenceView& projection) {
    for (std::size_t t = 0; t < projection.tracks.size(); ++t) {
        if (projection.tracks[t].main) {
            return t;
        }
    }
    return std::nullopt;
}

bool valid_index(const SequenceView& projection, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < projection.tracks.size();
}

struct TrimLimits {
    std::int32_t start = 0, end = 0, head_room = 0, tail_room = 0, previous_end = 0, next_start = no_next_start;
};

TrimLimits trim_limits(const TimelineTrackRow& track, std::size_t row_index) {
    const TimelineClipRow& row = track.clips[row_index];
    TrimLimits limits{row.start, clip_end(row), row.head_room, row.tail_room, 0, no_next_start};
    for (std::size_t r = 0; r < track.clips.size(); ++r) {
        if (r == row_index) {
            continue;
        }
        const TimelineClipRow& other = track.clips[r];
        const std::int32_t other_end = clip_end(other);
        if (other_end <= limits.start) {
            limits.previous_end = std::max(limits.previous_end, other_end);
        }
        if (other.start >= limits.end) {
            limits.next_start = std::min(limits.next_start, other.start);
        }
    }
    return limits;
}

// The delta range [lo, hi] that keeps at least one frame and stays within the source and, unless
// rippling, the neighbours.
std::pair<std::int64_t, std::int64_t> delta_range(const TrimLimits& l, bool start_edge, bool ripple) {
    const std::int64_t s0 = l.start, e0 = l.end;
    if (!start_edge) {
        const std::int64_t reach = e0 + l.tail_room;
        return {s0 - e0 + 1, (ripple ? reach : std::min<std::int64_t>(reach, l.next_start)) - e0};
    }
    std::int64_t bound = s0 - l.head_room;
    if (!ripple) {
        bound = std::max<std::int64_t>(bound, l.previous_end);
    }
    return {bound < 1 ? -s0 : bound - s0, e0 - s0 - 1};
}

}  // namespace

SnapResult snap_clip(const SequenceView& projection, std::optional<ClipRef> dragged, std::int32_t start,
                     std::int32_t duration, std::int32_t threshold, std::int32_t playhead) {
    if (threshold <= 0) {
        return {start, start, false};
    }
    Snapper snapper(start, duration, threshold);
    snapper.target(0);
    snapper.target(playhead);
    for (const TimelineMarkerRow& marker : projection.markers) {
        snapper.target(marker.frame);
    }
    for (const TimelineTrackRow& track : projection.tracks) {
        const bool dragged_track = dragged && track.id == dragged->track_id;
        for (const TimelineClipRow& row : track.clips) {
            if (dragged_track && row.id == dragged->clip_id) {
                continue;
            }
            snapper.target(row.start);
            snapper.target(clip_end(row));
        }
    }
    return snapper.result();
}

bool range_is_free(const TimelineTrackRow& track, std::int32_t start, std::int32_t end,
                   std::optional<std::string_view> excluded) {
    return std::none_of(track.clips.begin(), track.clips.end(), [&](const TimelineClipRow& row) {
        return !(excluded && row.id == *excluded) && row.start < end && start < clip_end(row);
    });
}

MagnetSlot magnet_slot(const TimelineTrackRow& track, std::int32_t start, std::optional<std::string_view> excluded) {
    struct Interval {
        std::int32_t start, end;
    };
    std::vector<Interval> intervals;
    intervals.reserve(track.clips.size());
    bool found = false;
    std::int32_t own_start = 0, own_length = 0;
    for (const TimelineClipRow& row : track.clips) {
        if (excluded && row.id == *excluded && !found) {
            found = true;
            own_start = row.start;
            own_length = row.duration;
            continue;
        }
        intervals.push_back({row.start, clip_end(row)});
    }
    if (intervals.empty()) {
        return {found ? own_start : 0, 0, found};
    }
    std::sort(intervals.begin(), intervals.end(),
              [](const Interval& a, const Interval& b) { return a.start < b.start; });
    // Closing the dragged clip's gap pulls every later start back by its length.
    auto shifted = [&](std::int32_t frame, std::int32_t interval_start) {
        return found && own_start < interval_start ? add_frames(frame, -std::int64_t{own_length}) : frame;
    };
    const auto j = static_cast<std::size_t>(std::find_if(intervals.begin(), intervals.end(),
                                                         [&](const Interval& iv) {
                                                             return std::int64_t{start} <
                                                                    iv.start + (std::int64_t{iv.end} - iv.start) / 2;
                                                         }) -
                                            intervals.begin());
    std::int32_t slot_start = 0;
    std::int32_t largest_end = intervals.front().end;
    if (j < intervals.size()) {
        slot_start = shifted(intervals[j].start, intervals[j].start);
    } else {
        slot_start = shifted(intervals.front().end, intervals.front().start);
        for (const Interval& iv : intervals) {
            slot_start = std::max(slot_start, shifted(iv.end, iv.start));
            largest_end = std::max(largest_end, iv.end);
        }
    }
    if (found) {
        const auto before = static_cast<std::size_t>(std::count_if(
            intervals.begin(), intervals.end(), [&](const Interval& iv) { return iv.start < own_start; }));
        if (j == before) {
            return {own_start, slot_start, true};
        }
    }
    return {j < intervals.size() ? intervals[j].start : largest_end, slot_start, false};
}

ClipMoveTarget move_clip(const SequenceView& projection, ClipRef clip, std::int32_t delta, std::int32_t target_index,
                         std::int32_t playhead, std::int32_t threshold, bool magnet) {
    const auto found = find_clip(projection, clip);
    if (!found) {
        return ClipMoveTarget{.unchanged = true};
    }
    const TimelineTrackRow& own_track = projection.tracks[found->track];
    const TimelineClipRow& row = own_track.clips[found->row];
    const std::int32_t s0 = row.start, d = row.duration;
    const TrackKind kind = own_track.kind;
    const std::int32_t s = std::max(add_frames(s0, delta), 0);

    if (magnet && kind == TrackKind::Video) {
        const auto main = first_main_track(projection);
        if (main && static_cast<std::int64_t>(*main) == target_index && !projection.tracks[*main].locked) {
            const auto excluded = found->track == *main ? std::optional<std::string_view>(row.id) : std::nullopt;
            const MagnetSlot slot = magnet_slot(projection.tracks[*main], s, excluded);
            return {projection.tracks[*main].id,
                    slot.insert_frame,
                    d,
                    slot.start_frame,
                    0,
                    target_index,
                    false,
                    true,
                    false,
                    slot.unchanged,
                    true};
        }
    }

    const SnapResult r = snap_clip(projection, clip, s, d, threshold, playhead);
    const std::int32_t c = std::max(r.start_frame, 0);
    if (valid_index(projection, target_index)) {
        const auto i = static_cast<std::size_t>(target_index);
        const TimelineTrackRow& target = projection.tracks[i];
        if (target.kind == kind && !target.locked) {
            const bool own = i == found->track;
            const auto excluded = own ? std::optional<std::string_view>(row.id) : std::nullopt;
            if (range_is_free(target, c, add_frames(c, d), excluded)) {
                return {target.id, 0, d, c, r.snap_frame, target_index, r.snapped, false, false, c == s0 && own, true};
            }
            if (c != s && r.snapped && range_is_free(target, s, add_frames(s, d), excluded)) {
                return {target.id, 0, d, s, 0, target_index, false, false, false, s == s0 && own, true};
            }
        }
    }
    const auto track_count = static_cast<std::int64_t>(projection.tracks.size());
    return {{},
            0,
            d,
            c,
            r.snap_frame,
            static_cast<std::int32_t>(std::clamp<std::int64_t>(target_index, 0, track_count)),
            r.snapped,
            false,
            true,
            false,
            true};
}

TrimResult trim_clip(const SequenceView& projection, ClipRef clip, std::int32_t delta, std::int32_t playhead,
                     std::int32_t threshold, TrimOptions options) {
    const auto found = find_clip(projection, clip);
    if (!found) {
        return {};
    }
    const auto main = first_main_track(projection);
    const TimelineTrackRow& own_track = projection.tracks[found->track];
    const TimelineClipRow& row = own_track.clips[found->row];
    const TrimLimits limits = trim_limits(own_track, found->row);
    const std::int32_t s0 = limits.start, e0 = limits.end, d0 = row.duration;
    const std::int32_t x0 = options.start_edge ? s0 : e0;

    auto ripples = [&](std::size_t track) { return options.magnet && main && *main == track; };
    auto [lo, hi] = delta_range(limits, options.start_edge, ripples(found->track));

    std::vector<Found> partners;
    if (options.linkage && !row.link_id.empty()) {
        for (std::size_t t = 0; t < projection.tracks.size(); ++t) {
            const auto& clips = projection.tracks[t].clips;
            for (std::size_t r = 0; r < clips.size(); ++r) {
                if ((t != found->track || r != found->row) && clips[r].link_id == row.link_id) {
                    partners.push_back({t, r});
                    const auto [plo, phi] =
                        delta_range(trim_limits(projection.tracks[t], r), options.start_edge, ripples(t));
                    lo = std::max(lo, plo);
                    hi = std::min(hi, phi);
                }
            }
        }
    }

    const SnapResult r = snap_clip(projection, clip, add_frames(x0, delta), 0, threshold, playhead);
    // Written out rather than std::clamp: contradicting partners can leave lo above hi.
    const std::int64_t applied = std::min(std::max(std::int64_t{r.start_frame} - x0, lo), hi);
    const std::int32_t edge = add_frames(x0, applied);

    TrimResult result;
    result.snapped = r.snapped && edge == r.start_frame;
    result.snap_frame = result.snapped ? r.snap_frame : 0;
    result.start_frame = options.start_edge ? edge : s0;
    result.duration_frames = options.start_edge ? geometry::clamp_frame(std::int64_t{e0} - edge)
                                                : geometry::clamp_frame(std::int64_t{edge} - s0);
    for (const Found& partner : partners) {
        const TimelineTrackRow& track = projection.tracks[partner.track];
        const TimelineClipRow& other = track.clips[partner.row];
        DragGhostRow ghost{track.color, add_frames(other.duration, applied), static_cast<std::int32_t>(partner.track),
                           other.start};
        if (options.start_edge) {
            ghost.start = add_frames(other.start, applied);
            ghost.duration = add_frames(other.duration, -applied);
        }
        result.ghosts.push_back(ghost);
    }
    result.unchanged = result.start_frame == s0 && result.duration_frames == d0;
    result.valid = true;
    return result;
}

DropTarget place_new_clip(const SequenceView& projection, std::int32_t kind, std::int32_t duration, std::int32_t start,
                          std::int32_t target_index, std::int32_t playhead, std::int32_t threshold, bool magnet) {
    const auto main = first_main_track(projection);
    std::optional<std::size_t> target;
    if (valid_index(projection, target_index)) {
        const TimelineTrackRow& track = projection.tracks[static_cast<std::size_t>(target_index)];
        if (static_cast<std::int32_t>(track.kind) == kind && !track.locked) {
            target = static_cast<std::size_t>(target_index);
        }
    }
    const bool video = kind == static_cast<std::int32_t>(TrackKind::Video);
    if (!target && video && main && projection.tracks[*main].clips.empty() && !projection.tracks[*main].locked) {
        target = main;
    }
    if (magnet && video && target && target == main) {
        const MagnetSlot slot = magnet_slot(projection.tracks[*main], std::max(start, 0), std::nullopt);
        return {projection.tracks[*main].id,
                slot.insert_frame,
                slot.start_frame,
                0,
                static_cast<std::int32_t>(*main),
                false,
                true};
    }
    const SnapResult r = snap_clip(projection, std::nullopt, start, duration, threshold, playhead);
    const bool snapped = r.snapped && r.start_frame >= 0;
    return {target ? projection.tracks[*target].id : std::string{},
            0,
            std::max(r.start_frame, 0),
            snapped ? r.snap_frame : 0,
            target ? static_cast<std::int32_t>(*target) : target_index,
            snapped,
            false};
}

CutTarget transition_cut(const SequenceView& projection, std::int32_t pointer, std::int32_t track_index,
                         std::int32_t threshold) {
    const CutTarget none{{}, 0, track_index, false};
    if (threshold <= 0 || !valid_index(projection, track_index)) {
        return none;
    }
    const TimelineTrackRow& track = projection.tracks[static_cast<std::size_t>(track_index)];
    switch (track.kind) {
        case TrackKind::Audio:
        case TrackKind::Effect:
        case TrackKind::Filter:
        case TrackKind::Adjustment: return none;
        default: break;
    }
    if (track.locked) {
        return none;
    }
    std::vector<const TimelineClipRow*> rows;
    rows.reserve(track.clips.size());
    for (const TimelineClipRow& row : track.clips) {
        rows.push_back(&row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) { return a->start < b->start; });
    CutTarget best = none;
    std::int64_t best_distance = 0;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const std::int32_t cut = clip_end(*rows[k - 1]);
        if (cut != rows[k]->start) {
            continue;
        }
        const std::int64_t distance = std::llabs(std::int64_t{cut} - pointer);
        if (distance <= threshold && (!best.found || distance < best_distance)) {
            best = {rows[k - 1]->id, cut, track_index, true};
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace morvane::desktop::snap
