// The tools that put media on the timeline, copy, cut, move, shift, link and remove clips.
#include <algorithm>
#include <set>
#include <utility>

#include "morvane/ai/project_ids.hpp"
#include "validate_frame.hpp"

namespace morvane::ai::validation {

namespace {

constexpr std::size_t kLinkMinimum = 2;
constexpr std::size_t kUnlinkMinimum = 1;
constexpr std::size_t kListMaximum = 64;

std::string id_text(std::uint64_t id) { return std::to_string(id); }

std::string timeline_seconds(const Project& project, std::int64_t ticks) {
    return three_decimals(ticks_to_seconds(ticks, project.timeline.frame_rate));
}

// A start that must not be negative, converted first so that -0.0001 s (zero ticks) still counts
// as given.
Checked<models::RationalTime> placed_start(const Project& project, double start) {
    auto time = timeline_time(project, start, "start");
    if (!time) return time;
    if (auto checked = check_not_negative(start, "start"); !checked) return std::unexpected(checked.error());
    return time;
}

template <class Call>
Checked<std::pair<const models::Track*, MediaPlacement>> place_media(const Call& call, double position,
                                                                     std::string_view field, const Project& project) {
    auto track = resolve_track(project, call.track);
    if (!track) return std::unexpected(track.error());
    auto media = resolve_media(project, call.media);
    if (!media) return std::unexpected(media.error());
    if (auto checked = require_media_track(**track); !checked) return std::unexpected(checked.error());
    auto placed = media_range(call.source_start, call.source_duration, position, field, **media, project);
    if (!placed) return std::unexpected(placed.error());
    return std::pair{*track, *placed};
}

std::vector<models::ClipId> clip_ids(const std::vector<std::uint64_t>& ids) {
    std::vector<models::ClipId> out;
    out.reserve(ids.size());
    for (const std::uint64_t id : ids) out.push_back(models::ClipId{id});
    return out;
}

}  // namespace

Lowered lower(const AddClip& call, const Project& project) {
    auto placed = place_media(call, call.start, "start", project);
    if (!placed) return std::unexpected(placed.error());
    return engine::cmd::AddClip{placed->first->id, models::MediaId{call.media}, placed->second.source,
                                placed->second.start};
}

Lowered lower(const RippleInsert& call, const Project& project) {
    auto placed = place_media(call, call.at, "at", project);
    if (!placed) return std::unexpected(placed.error());
    return engine::cmd::RippleInsert{placed->first->id, models::MediaId{call.media}, placed->second.source,
                                     placed->second.start};
}

Lowered lower(const ExtractAudio& call, const Project& project) {
    auto resolved = resolve_clip(project, call.clip);
    if (!resolved) return std::unexpected(resolved.error());
    const models::Clip& clip = **resolved;
    const std::string id = id_text(call.clip);
    const auto holder_id = project.timeline.track_of_clip(clip.id);
    if (!holder_id) return std::unexpected("clip " + id + " is not on the timeline");
    const models::Track* holder = project.timeline.track(*holder_id);
    if (holder == nullptr)
        return std::unexpected("clip " + id + " refers to missing track " + id_text(holder_id->value));
    const auto* media_range = clip.content.media();
    if (media_range == nullptr) {
        return std::unexpected("clip " + id + " is generated; extract_audio requires a media-backed video clip");
    }
    if (holder->kind != models::TrackKind::Video) {
        return std::unexpected("clip " + id + " is on a " + std::string(kind_word(holder->kind)) +
                               " track; extract_audio requires a video-track clip");
    }
    if (holder->locked) {
        return std::unexpected("video track " + id_text(holder->id.value) +
                               " is locked; unlock it before extracting clip " + id + "'s audio");
    }
    auto media = resolve_media(project, media_range->media.value);
    if (!media) return std::unexpected(media.error());
    if ((*media)->is_image || ((*media)->width == 0 && (*media)->has_audio)) {
        return std::unexpected("clip " + id + " does not reference video media; extract_audio requires a video file");
    }
    if (!(*media)->has_audio) {
        return std::unexpected("clip " + id + " uses media " + id_text((*media)->id.value) +
                               " with no audio stream to extract");
    }
    if (sound_of(project, clip).companion != nullptr) {
        return std::unexpected("clip " + id + " already has extracted audio; use its linked audio-lane companion");
    }
    if (clip.link) {
        if (auto partners = linked_clip_ids(project.timeline, clip); !partners.empty()) {
            return std::unexpected("clip " + id + " is already linked to clips " + format_id_list(std::move(partners)) +
                                   "; call unlink_clips first, then retry extract_audio");
        }
    }
    auto target = resolve_track(project, call.track);
    if (!target) return std::unexpected(target.error());
    const models::Track& lane = **target;
    if (lane.kind != models::TrackKind::Audio) {
        return std::unexpected("track " + id_text(call.track) + " is a " + std::string(kind_word(lane.kind)) +
                               " track; extract_audio needs an audio track");
    }
    if (lane.locked) {
        return std::unexpected("audio track " + id_text(call.track) +
                               " is locked; unlock it or choose another audio track");
    }
    auto overlap = lane.check_overlap(clip.timeline);
    if (!overlap) return std::unexpected(overlap.error().message());
    if (*overlap) {
        return std::unexpected("audio track " + id_text(call.track) + " already has a clip overlapping clip " + id +
                               "'s exact timeline range; choose or add a free audio track");
    }
    return engine::cmd::ExtractAudio{clip.id, lane.id};
}

Lowered lower(const DuplicateClip& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    auto track = resolve_track(project, call.to_track);
    if (!track) return std::unexpected(track.error());
    const models::Track& lane = **track;
    if (!models::accepts_generator(lane.kind, (*clip)->content)) {
        return std::unexpected("clip " + id_text(call.clip) + " cannot be duplicated onto track " +
                               id_text(call.to_track) + " (" + std::string(kind_word(lane.kind)) +
                               " lane); choose a track compatible with the source clip's content");
    }
    if (lane.locked) {
        return std::unexpected("destination track " + id_text(call.to_track) +
                               " is locked; unlock it or choose another compatible track");
    }
    auto start = placed_start(project, call.start);
    if (!start) return std::unexpected(start.error());
    const models::TimeRange range{*start, (*clip)->timeline.duration};
    auto overlap = lane.check_overlap(range);
    if (!overlap) return std::unexpected(overlap.error().message());
    if (*overlap) {
        const std::int64_t length = range.duration.value;
        return std::unexpected("track " + id_text(call.to_track) + " has a clip overlapping duplicate of clip " +
                               id_text(call.clip) + " in the exact destination range " +
                               timeline_seconds(project, start->value) + "s to " +
                               timeline_seconds(project, static_cast<std::int64_t>(range.end_tick())) +
                               "s; choose another target track or a start with " + timeline_seconds(project, length) +
                               "s of free space \u2014 duplicate_clip does not ripple or search for space");
    }
    return engine::cmd::DuplicateClip{(*clip)->id, lane.id, *start};
}

Lowered lower(const MoveClip& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    auto track = resolve_track(project, call.to_track);
    if (!track) return std::unexpected(track.error());
    if (!models::accepts_generator((*track)->kind, (*clip)->content)) {
        return std::unexpected("clip " + id_text(call.clip) + " cannot live on track " + id_text(call.to_track) + " (" +
                               std::string(kind_word((*track)->kind)) + " lane)");
    }
    auto start = placed_start(project, call.start);
    if (!start) return std::unexpected(start.error());
    return engine::cmd::MoveClip{(*clip)->id, (*track)->id, *start};
}

Lowered lower(const SplitClip& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    auto at = timeline_time(project, call.at, "at");
    if (!at) return std::unexpected(at.error());
    const models::TimeRange& span = (*clip)->timeline;
    if (!(span.start.value < at->value && static_cast<models::Int128>(at->value) < span.end_tick())) {
        return std::unexpected("split position " + three_decimals(call.at) + "s is not strictly inside clip " +
                               id_text(call.clip) + " (" + timeline_seconds(project, span.start.value) + "s to " +
                               timeline_seconds(project, static_cast<std::int64_t>(span.end_tick())) + "s)");
    }
    return engine::cmd::SplitClip{(*clip)->id, *at};
}

Lowered lower(const TrimClip& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    auto range = timeline_range(call.start, call.duration, project);
    if (!range) return std::unexpected(range.error());
    return engine::cmd::TrimClip{(*clip)->id, *range};
}

Lowered lower(const RemoveClip& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    return engine::cmd::RemoveClip{(*clip)->id};
}

Lowered lower(const RippleDelete& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    return engine::cmd::RippleDelete{(*clip)->id};
}

Lowered lower(const ShiftClips& call, const Project& project) {
    auto track = resolve_track(project, call.track);
    if (!track) return std::unexpected(track.error());
    if (auto checked = check_not_negative(call.from, "from"); !checked) return std::unexpected(checked.error());
    auto from = timeline_time(project, call.from, "from");
    if (!from) return std::unexpected(from.error());
    auto delta = timeline_time(project, call.delta, "delta");
    if (!delta) return std::unexpected(delta.error());
    if (delta->value == 0) {
        return std::unexpected("delta of " + signed_four_decimals(call.delta) +
                               "s rounds to zero frames at the timeline rate; nothing would move");
    }
    return engine::cmd::ShiftClips{(*track)->id, *from, *delta};
}

Lowered lower(const LinkClips& call, const Project& project) {
    if (call.clips.size() < kLinkMinimum) return std::unexpected(std::string("link_clips needs at least two clip ids"));
    if (call.clips.size() > kListMaximum) {
        return std::unexpected("link_clips accepts at most " + std::to_string(kListMaximum) + " clip ids (got " +
                               std::to_string(call.clips.size()) + ")");
    }
    for (const std::uint64_t id : call.clips) {
        if (auto clip = resolve_clip(project, id); !clip) return std::unexpected(clip.error());
    }
    return engine::cmd::LinkClips{clip_ids(call.clips)};
}

Lowered lower(const UnlinkClips& call, const Project& project) {
    if (call.clips.size() < kUnlinkMinimum)
        return std::unexpected(std::string("unlink_clips needs at least one clip id"));
    if (call.clips.size() > kListMaximum) {
        return std::unexpected("unlink_clips accepts at most " + std::to_string(kListMaximum) + " clip ids (got " +
                               std::to_string(call.clips.size()) + ")");
    }
    std::set<std::uint64_t> seen;
    for (const std::uint64_t id : call.clips) {
        if (!seen.insert(id).second) {
            return std::unexpected("unlink_clips contains duplicate clip id " + id_text(id) + "; list each clip once");
        }
    }
    bool any_linked = false;
    for (const std::uint64_t id : call.clips) {
        auto clip = resolve_clip(project, id);
        if (!clip) return std::unexpected(clip.error());
        any_linked = any_linked || (*clip)->link.has_value();
    }
    if (!any_linked) {
        return std::unexpected(
            std::string("unlink_clips found no linked clips; all referenced clips are already unlinked"));
    }
    return engine::cmd::UnlinkClips{clip_ids(call.clips)};
}

}  // namespace morvane::ai::validation
