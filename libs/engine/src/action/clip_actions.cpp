// Undo records of single clips: the whole-clip snapshot, removal and placement, moves, ripple
// delete and split, beats.
#include <vector>

#include "action/actions.hpp"

namespace morvane::engine::action {
namespace {

using models::Clip;
using models::ClipId;
using models::ModelError;
using models::Project;
using models::TrackId;

struct ClipSnapshot {
    static constexpr std::string_view kName = "ClipSnapshot";
    Clip clip;

    // Swaps the stored clip into the live clip's slot, whole: nothing is re-validated, the clip
    // stays on the track that holds it now.
    EntryResult run(Project& project) {
        Clip* live = project.timeline.clip(clip.id);
        if (live == nullptr) {
            return fail(ModelError::UnknownClip{clip.id});
        }
        Clip replaced = std::move(*live);
        *live = std::move(clip);
        return clip_snapshot(std::move(replaced));
    }
};

struct RestoreClipRecord {
    static constexpr std::string_view kName = "RestoreClipRecord";
    Clip clip;
    TrackId track;

    EntryResult run(Project& project) {
        const ClipId id = clip.id;
        auto inserted = project.timeline.insert_clip(track, std::move(clip));
        if (!inserted) {
            return fail(std::move(inserted.error()));
        }
        return remove_clip_record(id);
    }
};

struct RemoveClipRecord {
    static constexpr std::string_view kName = "RemoveClipRecord";
    ClipId clip;

    EntryResult run(Project& project) { return remove_clip(project, clip); }
};

struct MoveClipRecord {
    static constexpr std::string_view kName = "MoveClipRecord";
    models::RationalTime start;
    ClipId clip;
    TrackId track;

    EntryResult run(Project& project) { return move_clip(project, clip, track, start); }
};

struct RippleDeleteRecord {
    static constexpr std::string_view kName = "RippleDeleteRecord";
    ClipId clip;

    EntryResult run(Project& project) { return ripple_delete(project, clip); }
};

struct RippleRestoreRecord {
    static constexpr std::string_view kName = "RippleRestoreRecord";
    Clip clip;
    TrackId track;

    // Reopens the gap and puts the clip back. Every rate and sum is checked before a clip moves,
    // and a refused insert moves the clips back, so a failure changes nothing.
    EntryResult run(Project& project) {
        models::Track* lane = project.timeline.track(track);
        if (lane == nullptr) {
            return fail(ModelError::UnknownTrack{track});
        }
        const std::int64_t start = clip.timeline.start.value;
        const std::int64_t duration = clip.timeline.duration.value;
        const models::Rational rate = clip.timeline.duration.rate;
        std::vector<std::pair<Clip*, std::int64_t>> moves;
        for (auto& [id, later] : lane->clips) {
            if (later.timeline.start.value < start) {
                continue;
            }
            if (later.timeline.start.rate != rate) {
                return std::unexpected(EngineError(models::TimeError::rate_mismatch(rate, later.timeline.start.rate)));
            }
            auto moved = models::checked_tick_add(later.timeline.start.value, duration);
            if (!moved) {
                return std::unexpected(EngineError(models::TimeError::overflow()));
            }
            moves.emplace_back(&later, *moved);
        }
        for (auto& [later, tick] : moves) {
            std::swap(later->timeline.start.value, tick);
            lane->touch(later->id);
        }
        const ClipId id = clip.id;
        auto inserted = project.timeline.insert_clip(track, std::move(clip));
        if (!inserted) {
            for (auto& [later, tick] : moves) {
                later->timeline.start.value = tick;
                lane->touch(later->id);
            }
            return fail(std::move(inserted.error()));
        }
        return entry(RippleDeleteRecord{id});
    }
};

struct SplitRedo;

// Joins the two parts of a split back into the clip they were cut from.
struct SplitUndo {
    static constexpr std::string_view kName = "SplitUndo";
    Clip joined;
    ClipId left;
    ClipId right;

    EntryResult run(Project& project);
};

// Cuts the joined clip again into the very same two parts.
struct SplitRedo {
    static constexpr std::string_view kName = "SplitRedo";
    Clip left_after;
    Clip right_clip;
    ClipId left;
    TrackId track;
    ClipId right;

    EntryResult run(Project& project) {
        Clip* live = project.timeline.clip(left);
        if (live == nullptr) {
            return fail(ModelError::UnknownClip{left});
        }
        Clip joined = std::move(*live);
        *live = std::move(left_after);
        auto inserted = project.timeline.insert_clip(track, std::move(right_clip));
        if (!inserted) {
            // Leave the joined clip as it was.
            *project.timeline.clip(left) = std::move(joined);
            return fail(std::move(inserted.error()));
        }
        return entry(SplitUndo{std::move(joined), left, right});
    }
};

EntryResult SplitUndo::run(Project& project) {
    auto& timeline = project.timeline;
    const auto track = timeline.track_of_clip(right);
    if (!track) {
        return fail(ModelError::UnknownClip{right});
    }
    // The left part is looked up before the right one is taken out, so a failure changes nothing.
    if (timeline.clip(left) == nullptr) {
        return fail(ModelError::UnknownClip{left});
    }
    auto removed = timeline.unindex_clip(right);
    if (!removed) {
        return fail(ModelError::UnknownClip{right});
    }
    Clip* live = timeline.clip(left);
    Clip left_after = std::move(*live);
    *live = std::move(joined);
    return entry(SplitRedo{std::move(left_after), std::move(*removed), left, *track, right});
}

struct BeatsRecord {
    static constexpr std::string_view kName = "BeatsRecord";
    std::vector<std::int64_t> beats;
    ClipId clip;

    EntryResult run(Project& project) {
        auto replaced = project.set_clip_beats(clip, std::move(beats));
        if (!replaced) {
            return fail(std::move(replaced.error()));
        }
        return entry(BeatsRecord{std::move(*replaced), clip});
    }
};

}  // namespace

UndoEntryPtr clip_snapshot(Clip clip) { return entry(ClipSnapshot{std::move(clip)}); }

UndoEntryPtr remove_clip_record(ClipId id) { return entry(RemoveClipRecord{id}); }

UndoEntryPtr restore_clip_record(Clip clip, TrackId track) { return entry(RestoreClipRecord{std::move(clip), track}); }

ActionResult remove_clip(Project& project, ClipId id) {
    const auto track = project.timeline.track_of_clip(id);
    if (!track) {
        return fail(ModelError::UnknownClip{id});
    }
    auto removed = project.timeline.unindex_clip(id);
    if (!removed) {
        return fail(ModelError::UnknownClip{id});
    }
    return entry(RestoreClipRecord{std::move(*removed), *track});
}

ActionResult move_clip(Project& project, ClipId id, TrackId track, models::RationalTime start) {
    const auto from_track = project.timeline.track_of_clip(id);
    const models::Clip* clip = project.clip(id);
    if (!from_track || clip == nullptr) {
        return fail(ModelError::UnknownClip{id});
    }
    const models::RationalTime from_start = clip->timeline.start;
    auto moved = project.move_clip(id, track, start);
    if (!moved) {
        return fail(std::move(moved.error()));
    }
    return entry(MoveClipRecord{from_start, id, *from_track});
}

ActionResult ripple_delete(Project& project, ClipId id) {
    const auto track = project.timeline.track_of_clip(id);
    if (!track) {
        return fail(ModelError::UnknownClip{id});
    }
    auto removed = project.ripple_delete(id);
    if (!removed) {
        return fail(std::move(removed.error()));
    }
    return entry(RippleRestoreRecord{std::move(*removed), *track});
}

std::expected<Created<ClipId>, EngineError> split_clip(Project& project, ClipId id, models::RationalTime time) {
    const models::Clip* clip = project.clip(id);
    if (clip == nullptr) {
        return fail(ModelError::UnknownClip{id});
    }
    models::Clip joined = *clip;
    auto right = project.split_clip(id, time);
    if (!right) {
        return fail(std::move(right.error()));
    }
    return Created<ClipId>{*right, entry(SplitUndo{std::move(joined), id, *right})};
}

ActionResult clear_beats(Project& project, ClipId id) {
    auto replaced = project.set_clip_beats(id, {});
    if (!replaced) {
        return fail(std::move(replaced.error()));
    }
    return entry(BeatsRecord{std::move(*replaced), id});
}

}  // namespace morvane::engine::action
