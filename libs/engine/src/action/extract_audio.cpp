// Extract audio: the sound of a video clip as a clip of its own right under it on an audio lane,
// linked to it. Every record is prepared before the first step runs.
#include "action/composite.hpp"
#include "action/link_walk.hpp"
#include "action/steps.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/retiming.hpp"

namespace morvane::engine::action {
namespace {

using models::Clip;
using models::ModelError;
using models::to_string;
using models::Track;
using models::TrackId;
using models::TrackKind;

constexpr std::string_view kLogTarget = "morvane_engine::action::edit::extract_audio";

// The lane that receives the clip: an existing one, or a new one to put at the end of the lanes.
struct Target {
    TrackId id;
    std::optional<Track> created;
};

std::expected<Target, EngineError> named_lane(const models::Timeline& timeline, TrackId id,
                                              const models::TimeRange& range) {
    const Track* track = timeline.track(id);
    if (track == nullptr) {
        return fail(ModelError::UnknownTrack{id});
    }
    if (track->kind != TrackKind::Audio) {
        return fail(ModelError::TrackKindMismatch{id, track->kind});
    }
    if (track->locked) {
        return refuse("target audio track " + to_string(id) + " is locked");
    }
    auto overlap = track->check_overlap(range);
    if (!overlap) {
        return fail(std::move(overlap.error()));
    }
    if (*overlap) {
        return fail(ModelError::Overlap{id});
    }
    return Target{id, std::nullopt};
}

// The first unlocked audio lane with room for the range, else a new lane named after the count
// of audio lanes.
std::expected<Target, EngineError> free_lane(const models::Timeline& timeline, const models::TimeRange& range) {
    std::size_t audio_lanes = 0;
    std::optional<TrackId> chosen;
    for (const TrackId lane : timeline.order) {
        const Track* track = timeline.track(lane);
        if (track == nullptr || track->kind != TrackKind::Audio) {
            continue;
        }
        ++audio_lanes;
        if (chosen || track->locked) {
            continue;
        }
        auto overlap = track->check_overlap(range);
        if (!overlap) {
            return fail(std::move(overlap.error()));
        }
        if (!*overlap) {
            chosen = lane;
        }
    }
    if (chosen) {
        return Target{*chosen, std::nullopt};
    }
    for (;;) {
        auto id = models::next_id<TrackId>();
        if (!id) {
            return fail(std::move(id.error()));
        }
        if (!timeline.tracks.contains(*id)) {
            return Target{*id, Track::make(*id, TrackKind::Audio, "A" + std::to_string(audio_lanes + 1))};
        }
    }
}

// A group id no clip of the timeline carries yet.
std::expected<std::uint64_t, EngineError> unused_link_group(const models::Timeline& timeline) {
    for (;;) {
        auto group = models::next_link_group();
        if (!group) {
            return fail(std::move(group.error()));
        }
        if (each_group_member(timeline, *group, [](const Clip&) { return false; })) {
            return *group;
        }
    }
}

}  // namespace

CreatedClip extract_audio(ApplyContext& context, const cmd::ExtractAudio& command) {
    const models::Project& project = context.project;
    const models::Timeline& timeline = project.timeline;
    const auto source_track = timeline.track_of_clip(command.clip);
    if (!source_track) {
        return fail(ModelError::UnknownClip{command.clip});
    }
    const Track* track = timeline.track(*source_track);
    if (track == nullptr) {
        return fail(ModelError::UnknownTrack{*source_track});
    }
    const Clip* clip = timeline.clip(command.clip);
    if (clip == nullptr) {
        return fail(ModelError::UnknownClip{command.clip});
    }
    const auto* content = clip->content.media();
    if (content == nullptr) {
        return refuse("extract audio requires a media-backed clip");
    }
    if (track->kind != TrackKind::Video) {
        return refuse("extract audio requires a clip on a video track (clip " + to_string(clip->id) + " is on " +
                      to_string(*source_track) + ")");
    }
    if (track->locked) {
        return refuse("source video track " + to_string(*source_track) + " is locked");
    }
    const models::MediaSource* media = project.media(content->media);
    if (media == nullptr) {
        return fail(ModelError::UnknownMedia{content->media});
    }
    if (media->is_image || (media->width == 0 && media->has_audio)) {
        return refuse("clip " + to_string(clip->id) + " does not reference video media");
    }
    if (!media->has_audio) {
        return refuse("clip " + to_string(clip->id) + " has no audio stream to extract");
    }
    if (timeline.has_extracted_audio(clip->id)) {
        return refuse("clip " + to_string(clip->id) + " already has extracted audio");
    }
    if (const Clip* partner = first_link_partner(timeline, *clip)) {
        return refuse("clip " + to_string(clip->id) + " is linked to " + to_string(partner->id) +
                      "; unlink the group before extracting audio");
    }
    auto target =
        command.track ? named_lane(timeline, *command.track, clip->timeline) : free_lane(timeline, clip->timeline);
    if (!target) {
        return std::unexpected(std::move(target.error()));
    }
    auto extracted = models::retiming::extract_audio(*clip);
    while (extracted && timeline.clip_index.contains(extracted->id)) {
        extracted = models::retiming::extract_audio(*clip);
    }
    if (!extracted) {
        return fail(std::move(extracted.error()));
    }
    auto group = unused_link_group(timeline);
    if (!group) {
        return std::unexpected(std::move(group.error()));
    }

    const models::ClipId id = extracted->id;
    std::vector<UndoEntryPtr> pending;
    pending.reserve(3);
    if (target->created) {
        pending.push_back(restore_track_record(std::move(*target->created), timeline.order.size()));
    }
    pending.push_back(restore_clip_record(std::move(*extracted), target->id));
    pending.push_back(link_record({{command.clip, *group}, {id, *group}}));

    StepList steps(context, kLogTarget, "extract-audio", pending.size());
    for (UndoEntryPtr& step : pending) {
        if (auto done = steps.take(apply_entry(std::move(step), context)); !done) {
            return std::unexpected(std::move(done.error()));
        }
    }
    return Created<models::ClipId>{id, std::move(steps).into_compound()};
}

}  // namespace morvane::engine::action
