#include "geometry/selection.hpp"

#include "geometry/frames.hpp"

#include <algorithm>
#include <unordered_set>

namespace morvane::desktop::selection {
namespace {

bool order_less(const ClipEntry& a, const ClipEntry& b) {
    return a.track_index != b.track_index ? a.track_index < b.track_index : a.start_frame < b.start_frame;
}

// The earliest entry by lane then start among those whose id is listed; ties keep entry order.
const ClipEntry* first_listed(std::span<const ClipEntry> entries, std::span<const std::string> ids) {
    const ClipEntry* best = nullptr;
    for (const ClipEntry& entry : entries) {
        if (selection_contains(ids, entry.clip_id) && (!best || order_less(entry, *best))) {
            best = &entry;
        }
    }
    return best;
}

// The group of an entry already found; clip ids are unique within a projection, so this is the
// group of its id.
std::vector<std::string> group_of(std::span<const ClipEntry> entries, const ClipEntry& own, bool linkage) {
    if (!linkage || own.link_group.empty()) {
        return {std::string(own.clip_id)};
    }
    std::vector<const ClipEntry*> group;
    for (const ClipEntry& entry : entries) {
        if (entry.link_group == own.link_group) {
            group.push_back(&entry);
        }
    }
    std::stable_sort(group.begin(), group.end(), [](const auto* a, const auto* b) { return order_less(*a, *b); });
    std::vector<std::string> ids;
    ids.reserve(group.size());
    for (const ClipEntry* entry : group) {
        ids.emplace_back(entry->clip_id);
    }
    return ids;
}

TimelineSelection with_primary(const ClipEntry* primary, std::vector<std::string> ids) {
    if (!primary) {
        return {{}, {}, std::move(ids)};
    }
    return {std::string(primary->clip_id), std::string(primary->track_id), std::move(ids)};
}

}  // namespace

std::vector<ClipEntry> clip_entries(const SequenceView& projection) {
    std::vector<ClipEntry> entries;
    std::size_t count = 0;
    for (const auto& track : projection.tracks) {
        count += track.clips.size();
    }
    entries.reserve(count);
    for (std::size_t t = 0; t < projection.tracks.size(); ++t) {
        const TimelineTrackRow& track = projection.tracks[t];
        for (const TimelineClipRow& row : track.clips) {
            entries.push_back({track.id, row.id, row.link_id, static_cast<std::uint32_t>(t), track.color, row.start,
                               row.duration, track.kind, track.locked});
        }
    }
    return entries;
}

std::vector<std::string> link_group_ids(std::span<const ClipEntry> entries, std::string_view clip_id, bool linkage) {
    const auto own =
        std::find_if(entries.begin(), entries.end(), [&](const ClipEntry& entry) { return entry.clip_id == clip_id; });
    if (own == entries.end()) {
        return {std::string(clip_id)};
    }
    return group_of(entries, *own, linkage);
}

bool selection_contains(std::span<const std::string> selected, std::string_view clip_id) {
    return std::find(selected.begin(), selected.end(), clip_id) != selected.end();
}

bool has_linked(const SequenceView& projection, std::span<const std::string> selected) {
    for (const auto& track : projection.tracks) {
        for (const auto& row : track.clips) {
            if (!row.link_id.empty() && selection_contains(selected, row.id)) {
                return true;
            }
        }
    }
    return false;
}

TimelineSelection reconcile(const SequenceView& projection, std::span<const std::string> selected,
                            std::string_view primary) {
    const auto entries = clip_entries(projection);
    std::vector<std::string> retained;
    for (const std::string& id : selected) {
        if (std::any_of(entries.begin(), entries.end(), [&](const ClipEntry& e) { return e.clip_id == id; })) {
            retained.push_back(id);
        }
    }
    const auto kept =
        std::find_if(entries.begin(), entries.end(), [&](const ClipEntry& e) { return e.clip_id == primary; });
    if (kept != entries.end() && selection_contains(retained, primary)) {
        return with_primary(&*kept, std::move(retained));
    }
    const ClipEntry* first = first_listed(entries, retained);
    return with_primary(first, std::move(retained));
}

TimelineSelection select_range(const SequenceView& projection, std::int32_t from_frame, std::int32_t to_frame,
                               float lane_from, float lane_to, bool linkage) {
    const auto entries = clip_entries(projection);
    std::vector<const ClipEntry*> hits;
    for (const ClipEntry& entry : entries) {
        const auto lane = static_cast<float>(entry.track_index);
        if (!entry.locked && lane_to > lane && lane_from < lane + 1 && entry.start_frame < to_frame &&
            from_frame < geometry::add_frames(entry.start_frame, entry.duration_frames)) {
            hits.push_back(&entry);
        }
    }
    if (hits.empty()) {
        return {};
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto* a, const auto* b) { return order_less(*a, *b); });
    std::vector<std::string> ids;
    std::unordered_set<std::string> listed;
    for (const ClipEntry* hit : hits) {
        for (std::string& id : group_of(entries, *hit, linkage)) {
            if (listed.insert(id).second) {
                ids.push_back(std::move(id));
            }
        }
    }
    return with_primary(hits.front(), std::move(ids));
}

TimelineSelection select_clip(const SequenceView& projection, std::string_view track_id, std::string_view clip_id,
                              bool linkage) {
    return {std::string(clip_id), std::string(track_id), link_group_ids(clip_entries(projection), clip_id, linkage)};
}

TimelineSelection toggle_clip(const SequenceView& projection, std::string_view track_id, std::string_view clip_id,
                              std::span<const std::string> selected, bool linkage) {
    const auto entries = clip_entries(projection);
    const auto group = link_group_ids(entries, clip_id, linkage);
    std::vector<std::string> ids;
    for (const std::string& id : selected) {
        if (!selection_contains(group, id)) {
            ids.push_back(id);
        }
    }
    if (selection_contains(selected, clip_id)) {
        const ClipEntry* first = first_listed(entries, ids);
        return with_primary(first, std::move(ids));
    }
    ids.insert(ids.end(), group.begin(), group.end());
    return {std::string(clip_id), std::string(track_id), std::move(ids)};
}

}  // namespace morvane::desktop::selection
