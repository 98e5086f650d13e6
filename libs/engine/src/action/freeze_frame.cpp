// Freeze frame: cut the clip, push the later clips of its track right and fill the hole with a
// still clip of the frame shown at that time. Only the clip's own track changes, so anything that
// would pull a link group apart is refused before the first step.
#include "action/composite.hpp"
#include "action/link_walk.hpp"
#include "action/steps.hpp"
#include "morvane/models/retiming.hpp"

namespace morvane::engine::action {
namespace {

using models::Clip;
using models::ModelError;
using models::RationalTime;
using models::to_string;

constexpr std::string_view kLogTarget = "morvane_engine::action::edit::freeze_frame";

std::unexpected<EngineError> invalid_range() { return fail(ModelError::InvalidTimeRange{}); }
std::unexpected<EngineError> overflow() { return fail(ModelError::TimeOverflow{}); }

bool adds(std::int64_t a, std::int64_t b) { return models::checked_tick_add(a, b).has_value(); }

// Every clip of the track at the timeline rate, at least one tick long, with a representable
// end, and none reaching into the next: the shift and the placement rely on it.
std::expected<void, EngineError> check_track(const models::Track& track, models::Rational rate) {
    const auto sorted = track.clips_sorted();
    for (const Clip* clip : sorted) {
        for (const RationalTime& time : {clip->timeline.start, clip->timeline.duration}) {
            if (auto same = time.expect_rate(rate); !same) {
                return fail(std::move(same.error()));
            }
        }
        if (clip->timeline.duration.value < 1) {
            return invalid_range();
        }
        if (!adds(clip->timeline.start.value, clip->timeline.duration.value)) {
            return overflow();
        }
    }
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i - 1]->timeline.end_tick() > sorted[i]->timeline.start.value) {
            return fail(ModelError::Overlap{track.id});
        }
    }
    return {};
}

// A clip that would move while a partner of its link group stays behind: every member must sit
// on the same track at or after the freeze time.
const Clip* desynchronized(const models::Timeline& timeline, const models::Track& track, std::int64_t at) {
    for (const auto& [id, clip] : track.clips) {
        if (clip.timeline.start.value < at || !clip.link) {
            continue;
        }
        const bool together = each_group_member(timeline, *clip.link, [&](const Clip& member) {
            return timeline.track_of_clip(member.id) == track.id && member.timeline.start.value >= at;
        });
        if (!together) {
            return &clip;
        }
    }
    return nullptr;
}

// What the validation settles before anything changes.
struct Plan {
    models::TrackId track;
    bool unlink = false;
    bool split = false;
    Clip still;
};

std::expected<Plan, EngineError> plan(const models::Project& project, const cmd::FreezeFrame& command) {
    const models::Timeline& timeline = project.timeline;
    const models::Rational rate = timeline.frame_rate;
    const RationalTime at = command.time;
    const RationalTime length = command.duration;
    for (const RationalTime& time : {at, length}) {
        if (auto same = time.expect_rate(rate); !same) {
            return fail(std::move(same.error()));
        }
    }
    if (!rate.is_valid() || length.value < 1) {
        return invalid_range();
    }
    const auto track_id = timeline.track_of_clip(command.clip);
    if (!track_id) {
        return fail(ModelError::UnknownClip{command.clip});
    }
    const models::Track* track = timeline.track(*track_id);
    if (track == nullptr) {
        return fail(ModelError::UnknownTrack{*track_id});
    }
    if (track->kind != models::TrackKind::Video) {
        return refuse("freeze frame requires a clip on a video track (clip " + to_string(command.clip) + " is on " +
                      to_string(*track_id) + ")");
    }
    if (track->locked) {
        return refuse("source video track " + to_string(*track_id) + " is locked");
    }
    if (auto checked = check_track(*track, rate); !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    const Clip* found = timeline.clip(command.clip);
    if (found == nullptr) {
        return fail(ModelError::UnknownClip{command.clip});
    }
    const Clip clip = *found;
    const auto* content = clip.content.media();
    if (content == nullptr) {
        return refuse("freeze frame requires a media-backed clip");
    }
    if (clip.freeze_frame) {
        return refuse("clip " + to_string(clip.id) + " is already a freeze frame");
    }
    const models::MediaSource* media = project.media(content->media);
    if (media == nullptr) {
        return fail(ModelError::UnknownMedia{content->media});
    }
    if (media->is_image || (media->width == 0 && media->has_audio)) {
        return refuse("clip " + to_string(clip.id) + " does not reference video media");
    }
    const auto end = clip.timeline.end();
    if (!end) {
        return fail(ModelError(end.error()));
    }
    if (at.value < clip.timeline.start.value || at.value > end->value) {
        return invalid_range();
    }
    const bool at_start = at.value == clip.timeline.start.value;
    const bool at_end = at.value == end->value;
    if (at_start && (clip.animation_in || clip.animation_combo)) {
        return refuse("cannot freeze at a clip start with an active entrance/combo animation");
    }
    if (at_end && (clip.animation_out || clip.animation_combo)) {
        return refuse("cannot freeze at a clip end with an active exit/combo animation");
    }
    if (const Clip* partner = first_link_partner(timeline, clip)) {
        return refuse("clip " + to_string(clip.id) + " is linked to " + to_string(partner->id) +
                      "; unlink the group before freezing a frame");
    }
    if (const Clip* moving = desynchronized(timeline, *track, at.value)) {
        return refuse("freezing would desynchronize linked clip " + to_string(moving->id) + "; unlink the group first");
    }
    // The frame shown at the freeze time; at the clip's end, the last frame it shows.
    const RationalTime sample{at_end ? end->value - 1 : at.value, rate};
    auto source = clip.source_time(sample);
    if (!source) {
        return fail(std::move(source.error()));
    }
    if (!*source) {
        return invalid_range();
    }
    if (!adds(at.value, length.value)) {
        return overflow();
    }
    for (const auto& [id, later] : track->clips) {
        if (later.timeline.start.value >= at.value &&
            (!adds(later.timeline.start.value, length.value) ||
             !adds(later.timeline.start.value + later.timeline.duration.value, length.value))) {
            return overflow();
        }
    }
    const bool split = !at_start && !at_end;
    if (split && !adds(end->value, length.value)) {
        return overflow();
    }
    auto still = models::retiming::freeze_frame(clip, **source, models::TimeRange{at, length});
    if (!still) {
        return fail(std::move(still.error()));
    }
    return Plan{*track_id, clip.link.has_value(), split, std::move(*still)};
}

}  // namespace

CreatedClip freeze_frame(ApplyContext& context, const cmd::FreezeFrame& command) {
    auto planned = plan(context.project, command);
    if (!planned) {
        return std::unexpected(std::move(planned.error()));
    }
    models::Project& project = context.project;
    const models::ClipId still = planned->still.id;
    StepList steps(context, kLogTarget, "freeze-frame", 4);
    if (planned->unlink) {
        // The clip is alone in its group: the halves and the still segment end up unlinked.
        if (auto done = steps.take(apply_entry(link_record({{command.clip, std::nullopt}}), context)); !done) {
            return std::unexpected(std::move(done.error()));
        }
    }
    if (planned->split) {
        auto cut = split_clip(project, command.clip, command.time);
        auto entry = cut ? EntryResult(std::move(cut->entry)) : std::unexpected(std::move(cut.error()));
        if (auto done = steps.take(std::move(entry)); !done) {
            return std::unexpected(std::move(done.error()));
        }
    }
    if (auto done = steps.take(shift_clips(project, planned->track, command.time, command.duration)); !done) {
        return std::unexpected(std::move(done.error()));
    }
    auto placed = apply_entry(restore_clip_record(std::move(planned->still), planned->track), context);
    if (auto done = steps.take(std::move(placed)); !done) {
        return std::unexpected(std::move(done.error()));
    }
    return Created<models::ClipId>{still, std::move(steps).into_compound()};
}

}  // namespace morvane::engine::action
