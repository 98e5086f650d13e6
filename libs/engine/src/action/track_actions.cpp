// Undo records of tracks and links: added and removed tracks, lane moves, names, flags, clip
// shifts and link groups.
#include <algorithm>
#include <set>

#include "action/actions.hpp"
#include "morvane/models/id_counters.hpp"

namespace morvane::engine::action {
namespace {

using models::ClipId;
using models::ModelError;
using models::Project;
using models::Track;
using models::TrackId;

struct RestoreTrackRecord {
    static constexpr std::string_view kName = "RestoreTrackRecord";
    Track track;
    std::size_t index = 0;

    EntryResult run(Project& project);
};

struct RemoveTrackRecord {
    static constexpr std::string_view kName = "RemoveTrackRecord";
    TrackId track;

    EntryResult run(Project& project) { return remove_track(project, track); }
};

EntryResult RestoreTrackRecord::run(Project& project) {
    const TrackId id = track.id;
    auto restored = project.timeline.restore_track(std::move(track), index);
    if (!restored) {
        return fail(std::move(restored.error()));
    }
    return entry(RemoveTrackRecord{id});
}

struct TrackMoveRecord {
    static constexpr std::string_view kName = "TrackMoveRecord";
    TrackId track;
    std::size_t to = 0;
    std::size_t other = 0;

    EntryResult run(Project& project) {
        auto moved = project.timeline.move_track(track, to);
        if (!moved) {
            return fail(std::move(moved.error()));
        }
        return entry(TrackMoveRecord{track, other, to});
    }
};

struct TrackNameRecord {
    static constexpr std::string_view kName = "TrackNameRecord";
    std::string name;
    TrackId track;

    EntryResult run(Project& project) { return set_track_name(project, track, std::move(name)); }
};

struct TrackFlagsRecord {
    static constexpr std::string_view kName = "TrackFlagsRecord";
    TrackId track;
    bool enabled = true;
    bool muted = false;
    bool locked = false;
    bool duck_source = false;

    EntryResult run(Project& project) {
        return set_track_flags(project, track, TrackFlags{enabled, muted, locked, duck_source});
    }
};

struct ShiftRecord {
    static constexpr std::string_view kName = "ShiftRecord";
    models::RationalTime from;
    models::RationalTime delta;
    TrackId track;

    EntryResult run(Project& project) { return shift_clips(project, track, from, delta); }
};

// Each clip's link value, written in list order.
struct LinkRecord {
    static constexpr std::string_view kName = "LinkRecord";
    std::vector<std::pair<ClipId, std::optional<std::uint64_t>>> links;

    EntryResult run(Project& project) {
        auto& timeline = project.timeline;
        for (const auto& [id, link] : links) {
            if (timeline.clip(id) == nullptr) {
                return fail(ModelError::UnknownClip{id});
            }
        }
        LinkRecord before;
        before.links.reserve(links.size());
        for (const auto& [id, link] : links) {
            models::Clip* clip = timeline.clip(id);
            before.links.emplace_back(id, clip->link);
            clip->link = link;
        }
        return entry(std::move(before));
    }
};

std::optional<std::size_t> lane_position(const models::Timeline& timeline, TrackId id) {
    const auto it = std::find(timeline.order.begin(), timeline.order.end(), id);
    if (it == timeline.order.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - timeline.order.begin());
}

// The refusal of an empty list and of an unlink of clips that are not linked.
std::unexpected<EngineError> no_clips() { return fail(ModelError::InvalidTimeRange{}); }

}  // namespace

UndoEntryPtr restore_track_record(Track track, std::size_t index) {
    return entry(RestoreTrackRecord{std::move(track), index});
}

UndoEntryPtr link_record(std::vector<std::pair<ClipId, std::optional<std::uint64_t>>> links) {
    return entry(LinkRecord{std::move(links)});
}

std::expected<Created<TrackId>, EngineError> add_track(Project& project, cmd::AddTrack command) {
    auto id = models::next_id<TrackId>();
    if (!id) {
        return fail(std::move(id.error()));
    }
    Track track = Track::make(*id, command.kind, std::move(command.name));
    track.pinned = command.pinned;
    if (command.position) {
        project.timeline.insert_track_at(std::move(track), *command.position);
    } else {
        project.timeline.push_track(std::move(track));
    }
    return Created<TrackId>{*id, entry(RemoveTrackRecord{*id})};
}

ActionResult remove_track(Project& project, TrackId id) {
    const auto index = lane_position(project.timeline, id);
    if (!index) {
        return fail(ModelError::UnknownTrack{id});
    }
    auto removed = project.timeline.remove_track(id);
    if (!removed) {
        return fail(ModelError::UnknownTrack{id});
    }
    return entry(RestoreTrackRecord{std::move(*removed), *index});
}

ActionResult move_track(Project& project, TrackId id, std::size_t position) {
    const auto index = lane_position(project.timeline, id);
    if (!index) {
        return fail(ModelError::UnknownTrack{id});
    }
    auto moved = project.timeline.move_track(id, position);
    if (!moved) {
        return fail(std::move(moved.error()));
    }
    return entry(TrackMoveRecord{id, *index, position});
}

ActionResult set_track_name(Project& project, TrackId id, std::string name) {
    Track* track = project.timeline.track(id);
    if (track == nullptr) {
        return fail(ModelError::UnknownTrack{id});
    }
    std::swap(track->name, name);
    return entry(TrackNameRecord{std::move(name), id});
}

ActionResult set_track_flags(Project& project, TrackId id, TrackFlags flags) {
    Track* track = project.timeline.track(id);
    if (track == nullptr) {
        return fail(ModelError::UnknownTrack{id});
    }
    TrackFlagsRecord before{id, track->enabled, track->muted, track->locked, track->duck_source};
    track->enabled = flags.enabled.value_or(track->enabled);
    track->muted = flags.muted.value_or(track->muted);
    track->locked = flags.locked.value_or(track->locked);
    track->duck_source = flags.duck_source.value_or(track->duck_source);
    return entry(std::move(before));
}

ActionResult link_clips(Project& project, const std::vector<ClipId>& clips) {
    if (clips.empty()) {
        return no_clips();
    }
    for (const ClipId id : clips) {
        if (project.clip(id) == nullptr) {
            return fail(ModelError::UnknownClip{id});
        }
    }
    auto group = models::next_link_group();
    if (!group) {
        return fail(std::move(group.error()));
    }
    LinkRecord record;
    for (const ClipId id : clips) {
        record.links.emplace_back(id, *group);
    }
    return record.run(project);
}

ActionResult unlink_clips(Project& project, const std::vector<ClipId>& clips) {
    if (clips.empty()) {
        return no_clips();
    }
    std::set<std::uint64_t> groups;
    for (const ClipId id : clips) {
        const models::Clip* clip = project.clip(id);
        if (clip == nullptr) {
            return fail(ModelError::UnknownClip{id});
        }
        if (clip->link) {
            groups.insert(*clip->link);
        }
    }
    if (groups.empty()) {
        return no_clips();
    }
    LinkRecord record;
    for (const TrackId lane : project.timeline.order) {
        const Track* track = project.timeline.track(lane);
        if (track == nullptr) {
            continue;
        }
        for (const models::Clip* clip : track->clips_sorted()) {
            if (clip->link && groups.contains(*clip->link)) {
                record.links.emplace_back(clip->id, std::nullopt);
            }
        }
    }
    return record.run(project);
}

// The inverse starts at the new start of the earliest moved clip, so it moves exactly the clips
// that moved: every clip that stayed ends at or before it.
ActionResult shift_clips(Project& project, TrackId track, models::RationalTime from, models::RationalTime delta) {
    auto earliest = project.shift_clips(track, from, delta);
    if (!earliest) {
        return fail(std::move(earliest.error()));
    }
    models::RationalTime back = delta;
    // Two's complement negation: the one delta without a positive counterpart wraps to itself.
    back.value = static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(delta.value));
    return entry(ShiftRecord{earliest->value_or(from), back, track});
}

}  // namespace morvane::engine::action
