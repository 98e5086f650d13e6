// Putting clips on the timeline, moving, trimming, copying and removing them, with and without
// closing the gap.
#include <algorithm>

#include "edit_support.hpp"
#include "morvane/models/id_counters.hpp"
#include "tick_math.hpp"

namespace morvane::models {

using edit::fail;
using edit::Result;

namespace edit {

Result<> check_source_extent(const MediaSource& media, const TimeRange& source) {
    if (source.duration.value < 1) {
        return invalid_range();
    }
    if (source.start.value < 0 || (!media.is_image && source.end_tick() > media.duration.value)) {
        return fail(ModelError::SourceOutOfBounds{});
    }
    return {};
}

Result<> check_free(const Track& track, const TimeRange& span, std::optional<ClipId> ignore) {
    const auto overlap = track.check_overlap(span, ignore);
    if (!overlap) {
        return fail(overlap.error());
    }
    if (*overlap) {
        return fail(ModelError::Overlap{track.id});
    }
    return {};
}

}  // namespace edit

namespace {

using edit::check_free;

// The target track of a move or copy, which must hold the clip's kind of content.
Result<Track*> target_track(Timeline& timeline, TrackId id, const Clip& clip) {
    Track* track = timeline.track(id);
    if (track == nullptr) {
        return fail(ModelError::UnknownTrack{id});
    }
    if (!accepts_generator(track->kind, clip.content)) {
        return fail(ModelError::TrackKindMismatch{id, track->kind});
    }
    return track;
}

Result<> check_start(const Timeline& timeline, RationalTime start) {
    if (auto ok = edit::expect_timeline_rate(timeline, start); !ok) {
        return ok;
    }
    if (start.value < 0) {
        return edit::invalid_range();
    }
    return {};
}

Result<std::int64_t> fit_tick(Int128 value) {
    if (value != saturate_tick(value)) {
        return fail(ModelError::TimeOverflow{});
    }
    return static_cast<std::int64_t>(value);
}

// The media range a trimmed media clip shows: the edges move by the trimmed amounts in media
// ticks, scaled by the speed; a reversed clip shows the end of its range first.
Result<TimeRange> trimmed_source(const Clip& clip, const ClipSource::Media& content, const MediaSource& media,
                                 const TimeRange& range, Rational timeline_rate) {
    const auto delta = checked_tick_sub(range.start.value, clip.timeline.start.value);
    if (!delta) {
        return fail(delta.error());
    }
    if (!clip.speed.is_valid()) {
        // Only a file can carry such a speed; never divide by it.
        return edit::invalid("speed must be positive");
    }
    const Rational rate = media.frame_rate;
    const Int128 delta_media = RationalTime{*delta, timeline_rate}.rescale(rate).value;
    const Int128 duration_media = range.duration.rescale(rate).value;
    const Int128 shift = delta_media * clip.speed.num / clip.speed.den;
    const Int128 length = std::max<Int128>(duration_media * clip.speed.num / clip.speed.den, 1);
    const Int128 old_start = content.source.start.value;
    Int128 start = clip.reversed ? old_start + content.source.duration.value - shift - length : old_start + shift;
    if (media.is_image) {
        start = std::max<Int128>(start, 0);
    } else if (start < 0 || start + length > media.duration.value) {
        return fail(ModelError::SourceOutOfBounds{});
    }
    const auto start_tick = fit_tick(start);
    const auto length_tick = fit_tick(length);
    if (!start_tick || !length_tick) {
        return fail(ModelError::TimeOverflow{});
    }
    return TimeRange{{*start_tick, rate}, {*length_tick, rate}};
}

}  // namespace

std::expected<ClipId, ModelError> Project::add_clip(TrackId track, MediaId media_id, TimeRange source,
                                                    RationalTime start) {
    const MediaSource* entry = media(media_id);
    if (entry == nullptr) {
        return fail(ModelError::UnknownMedia{media_id});
    }
    if (auto ok = source.start.expect_rate(entry->frame_rate); !ok) {
        return fail(ok.error());
    }
    if (auto ok = edit::expect_timeline_rate(timeline, start); !ok) {
        return fail(ok.error());
    }
    if (auto ok = edit::check_source_extent(*entry, source); !ok) {
        return fail(ok.error());
    }
    const std::int64_t length = std::max<std::int64_t>(source.duration.rescale(timeline.frame_rate).value, 1);
    const auto clip_id = next_id<ClipId>();
    if (!clip_id) {
        return fail(clip_id.error());
    }
    const Rational rate = timeline.frame_rate;
    return timeline.insert_clip(track, Clip::make(*clip_id, ClipSource{ClipSource::Media{media_id, source}},
                                                  TimeRange{{start.value, rate}, {length, rate}}));
}

std::expected<ClipId, ModelError> Project::add_generated_clip(TrackId track, Generator content, TimeRange range) {
    if (auto ok = edit::expect_timeline_rate(timeline, range.start); !ok) {
        return fail(ok.error());
    }
    if (range.duration.value < 1) {
        return edit::invalid_range();
    }
    if (auto* text = content.get_if<Generator::Text>()) {
        if (auto ok = TextEffectPreset::apply(text->style); !ok) {
            return fail(ok.error());
        }
    }
    if (auto ok = content.validate(); !ok) {
        return fail(ok.error());
    }
    const auto clip_id = next_id<ClipId>();
    if (!clip_id) {
        return fail(clip_id.error());
    }
    return timeline.insert_clip(track, Clip::make(*clip_id, ClipSource{std::move(content)}, range));
}

std::expected<void, ModelError> Project::move_clip(ClipId clip_id, TrackId track_id, RationalTime start) {
    if (auto ok = check_start(timeline, start); !ok) {
        return ok;
    }
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    const TrackId own = *timeline.track_of_clip(clip_id);
    const auto target = target_track(timeline, track_id, **clip);
    if (!target) {
        return fail(target.error());
    }
    (*target)->settle_placement();
    const Rational rate = timeline.frame_rate;
    const TimeRange candidate{{start.value, rate}, {(*clip)->timeline.duration.value, rate}};
    const bool same_track = own == track_id;
    if (auto ok = check_free(**target, candidate, same_track ? std::optional(clip_id) : std::nullopt); !ok) {
        return ok;
    }
    if (same_track) {
        (*clip)->timeline = candidate;
        (*target)->touch(clip_id);
        (*target)->settle_placement();
        return {};
    }
    Clip moved = *timeline.unindex_clip(clip_id);
    const Clip original = moved;
    moved.timeline = candidate;
    if (auto inserted = timeline.insert_clip(track_id, std::move(moved)); !inserted) {
        // The insertion repeats checks that passed above; should it still refuse, the clip goes
        // back where it was rather than being lost.
        timeline.track(own)->clips.emplace(clip_id, original);
        timeline.track(own)->touch(clip_id);
        timeline.clip_index.emplace(clip_id, own);
        return fail(inserted.error());
    }
    return {};
}

std::expected<void, ModelError> Project::trim_clip(ClipId clip_id, TimeRange range) {
    if (range.duration.value < 1) {
        return edit::invalid_range();
    }
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    if (auto ok = edit::expect_timeline_rate(timeline, range.start); !ok) {
        return ok;
    }
    Track& track = *timeline.track(*timeline.track_of_clip(clip_id));
    track.settle_placement();
    if (auto ok = check_free(track, range, clip_id); !ok) {
        return ok;
    }
    Clip& target = **clip;
    if (ClipSource::Media* content = target.content.media()) {
        if (target.freeze_frame) {
            content->source.duration = RationalTime{1, content->source.start.rate};
        } else {
            const MediaSource* entry = media(content->media);
            if (entry == nullptr) {
                return fail(ModelError::UnknownMedia{content->media});
            }
            const auto source = trimmed_source(target, *content, *entry, range, timeline.frame_rate);
            if (!source) {
                return fail(source.error());
            }
            content->source = *source;
        }
    }
    target.timeline = range;
    track.touch(clip_id);
    track.settle_placement();
    return {};
}

std::expected<ClipId, ModelError> Project::duplicate_clip(ClipId clip_id, TrackId track_id, RationalTime start) {
    if (auto ok = check_start(timeline, start); !ok) {
        return fail(ok.error());
    }
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    const auto target = target_track(timeline, track_id, **clip);
    if (!target) {
        return fail(target.error());
    }
    TimeRange candidate = (*clip)->timeline;
    candidate.start = start;
    if (auto ok = check_free(**target, candidate, std::nullopt); !ok) {
        return fail(ok.error());
    }
    const auto new_id = next_id<ClipId>();
    if (!new_id) {
        return fail(new_id.error());
    }
    Clip copy = **clip;
    copy.id = *new_id;
    copy.timeline = candidate;
    copy.link.reset();
    return timeline.insert_clip(track_id, std::move(copy));
}

std::optional<Clip> Project::remove_clip(ClipId clip_id) { return timeline.unindex_clip(clip_id); }

std::expected<std::optional<RationalTime>, ModelError> Project::shift_clips(TrackId track_id, RationalTime from,
                                                                            RationalTime delta) {
    if (auto ok = edit::expect_timeline_rate(timeline, from); !ok) {
        return fail(ok.error());
    }
    if (auto ok = edit::expect_timeline_rate(timeline, delta); !ok) {
        return fail(ok.error());
    }
    if (delta.value == 0) {
        return edit::invalid_range();
    }
    Track* track = timeline.track(track_id);
    if (track == nullptr) {
        return fail(ModelError::UnknownTrack{track_id});
    }
    std::optional<Int128> first;
    std::optional<Int128> barrier;
    for (const auto& [clip_id, clip] : track->clips) {
        const std::int64_t start = clip.timeline.start.value;
        if (start >= from.value) {
            first = first ? std::min<Int128>(*first, start) : Int128{start};
        } else {
            barrier = barrier ? std::max(*barrier, clip.timeline.end_tick()) : clip.timeline.end_tick();
        }
    }
    if (!first) {
        return std::optional<RationalTime>{};
    }
    const Int128 new_first = *first + delta.value;
    if (new_first < 0) {
        return edit::invalid_range();
    }
    if (delta.value < 0 && new_first < barrier.value_or(0)) {
        return fail(ModelError::Overlap{track_id});
    }
    // Every clip that moves is checked before the first one moves, so a refusal changes nothing.
    const Rational rate = timeline.frame_rate;
    for (const auto& [clip_id, clip] : track->clips) {
        if (clip.timeline.start.value < from.value) {
            continue;
        }
        if (auto ok = clip.timeline.start.expect_rate(rate); !ok) {
            return fail(ok.error());
        }
        if (auto moved = checked_tick_add(clip.timeline.start.value, delta.value); !moved) {
            return fail(moved.error());
        }
    }
    for (auto& [clip_id, clip] : track->clips) {
        if (clip.timeline.start.value >= from.value) {
            clip.timeline.start = RationalTime{clip.timeline.start.value + delta.value, rate};
            track->touch(clip_id);
        }
    }
    track->settle_placement();
    return std::optional<RationalTime>{RationalTime{static_cast<std::int64_t>(new_first), rate}};
}

std::expected<Clip, ModelError> Project::ripple_delete(ClipId clip_id) {
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    Track& track = *timeline.track(*timeline.track_of_clip(clip_id));
    const std::int64_t removed_start = (*clip)->timeline.start.value;
    const RationalTime gap = (*clip)->timeline.duration;
    const auto follows = [&](const Clip& other) {
        return other.id != clip_id && other.timeline.start.value >= removed_start;
    };
    // Every clip that moves is checked before the clip is removed, so a refusal changes nothing.
    for (const auto& [other_id, other] : track.clips) {
        if (!follows(other)) {
            continue;
        }
        if (auto ok = other.timeline.start.expect_rate(gap.rate); !ok) {
            return fail(ok.error());
        }
        if (auto moved = checked_tick_sub(other.timeline.start.value, gap.value); !moved) {
            return fail(moved.error());
        }
    }
    for (auto& [other_id, other] : track.clips) {
        if (follows(other)) {
            other.timeline.start = RationalTime{other.timeline.start.value - gap.value, gap.rate};
            track.touch(other_id);
        }
    }
    track.settle_placement();
    return *timeline.unindex_clip(clip_id);
}

}  // namespace morvane::models
