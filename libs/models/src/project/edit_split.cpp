// Cutting one clip into two that together show exactly what it showed: the media ranges follow
// the clip's own mapping of timeline time to media time (speed, direction and speed ramp).
#include <algorithm>
#include <limits>

#include "edit_support.hpp"
#include "morvane/models/edit_helpers.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/retiming.hpp"
#include "morvane/models/stickers.hpp"
#include "tick_math.hpp"

namespace morvane::models {

using edit::fail;
using edit::Result;

namespace {

// One second in ticks at num/den, the phase of combo animations: at least 1, and unbounded
// (the largest tick) when the rate has no seconds.
std::int64_t one_second(std::int32_t num, std::int32_t den) {
    if (num == 0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return std::max<std::int64_t>(round_to_tick(static_cast<double>(num) / static_cast<double>(den)), 1);
}

struct SourceSplit {
    TimeRange left;
    TimeRange right;
};

// The two media ranges of a media clip cut at `at` (a copy of the clip is read only).
Result<SourceSplit> split_source(const Clip& clip, const ClipSource::Media& content, const MediaSource& media,
                                 RationalTime at) {
    const Rational rate = media.frame_rate;
    const std::int64_t s = content.source.start.value;
    if (clip.freeze_frame) {
        const TimeRange frame{{s, rate}, {1, rate}};
        return SourceSplit{frame, frame};
    }
    const std::int64_t length = content.source.duration.value;
    if (length < 2) {
        return edit::invalid_range();
    }
    const auto mapped = [&](RationalTime t) -> Result<std::int64_t> {
        const auto source = clip.source_time(t);
        if (!source) {
            return fail(source.error());
        }
        if (!*source) {
            return edit::invalid_range();
        }
        return (*source)->value;
    };
    const auto v = mapped(at);
    if (!v) {
        return fail(v.error());
    }
    const auto u = mapped(RationalTime{at.value - 1, at.rate});
    if (!u) {
        return fail(u.error());
    }
    // A reversed clip shows the end of its range first: its left part holds the upper end, and
    // the frame at the cut belongs to the right part.
    if (clip.reversed ? !(*v < *u) : !(*u < *v)) {
        return edit::invalid_range();
    }
    const Int128 left_length = clip.reversed ? Int128{s} + length - *v - 1 : Int128{*v} - s;
    if (left_length <= 0 || left_length >= length) {
        return edit::invalid_range();
    }
    const auto left = static_cast<std::int64_t>(left_length);
    const std::int64_t left_start = clip.reversed ? *v + 1 : s;
    const std::int64_t right_start = clip.reversed ? s : *v;
    return SourceSplit{{{left_start, rate}, {left, rate}}, {{right_start, rate}, {length - left, rate}}};
}

}  // namespace

namespace helpers {

std::expected<void, ModelError> check_split_rules(const Clip& clip, std::int64_t left, std::int64_t right,
                                                  Rational rate) {
    if (left < clip.fade_in) {
        return edit::invalid("cannot split inside a clip's fade-in");
    }
    if (right < clip.fade_out) {
        return edit::invalid("cannot split inside a clip's fade-out");
    }
    const std::int64_t whole = left + right;
    if (!clip.animation_combo) {
        // The renderer's own length of an entrance or exit animation: a cut that changes it
        // would retime the animation.
        const auto animation_length = [&](std::int64_t len) { return frame_step_for_rate(len, rate.num, rate.den); };
        if (clip.animation_in && animation_length(left) != animation_length(whole)) {
            return edit::invalid("split would retime the clip's entrance animation");
        }
        if (clip.animation_out && animation_length(right) != animation_length(whole)) {
            return edit::invalid("split would retime the clip's exit animation");
        }
    } else {
        const std::int64_t phase = one_second(rate.num, rate.den);
        if (left % phase != 0) {
            return edit::invalid("cannot split a combo-animated clip away from its " + std::to_string(phase) +
                                 "-tick phase boundary");
        }
    }
    if (const Generator* generator = clip.content.generated()) {
        if (const auto* sticker = generator->get_if<Generator::Sticker>()) {
            const StickerAsset* asset = stickers::builtin(sticker->asset);
            if (asset != nullptr && asset->animated) {
                return edit::invalid("cannot split an animated sticker without an animation-time offset");
            }
        }
        if (generator->get_if<Generator::Lottie>() != nullptr) {
            return edit::invalid("cannot split a Lottie clip without an animation-time offset");
        }
    }
    return {};
}

}  // namespace helpers

std::expected<ClipId, ModelError> Project::split_clip(ClipId clip_id, RationalTime time) {
    const Clip* found = clip(clip_id);
    if (found == nullptr) {
        return edit::unknown_clip(clip_id);
    }
    Clip right = *found;
    if (auto ok = edit::expect_timeline_rate(timeline, time); !ok) {
        return fail(ok.error());
    }
    const TimeRange placement = right.timeline;
    if (!(placement.start.value < time.value && Int128{time.value} < placement.end_tick())) {
        return edit::invalid_range();
    }
    const std::int64_t left_length = time.value - placement.start.value;
    const auto right_length = static_cast<std::int64_t>(placement.end_tick() - time.value);
    if (auto ok = helpers::check_split_rules(right, left_length, right_length, timeline.frame_rate); !ok) {
        return fail(ok.error());
    }
    auto curves = retiming::split_speed_ramp(
        right.speed_curve, static_cast<double>(left_length) / static_cast<double>(placement.duration.value));
    if (!curves) {
        return fail(curves.error());
    }
    std::optional<SourceSplit> sources;
    if (const ClipSource::Media* content = right.content.media()) {
        const MediaSource* entry = media(content->media);
        if (entry == nullptr) {
            return fail(ModelError::UnknownMedia{content->media});
        }
        auto split = split_source(right, *content, *entry, time);
        if (!split) {
            return fail(split.error());
        }
        sources = *split;
    }

    const auto new_id = next_id<ClipId>();
    if (!new_id) {
        return fail(new_id.error());
    }
    const Rational rate = timeline.frame_rate;
    right.id = *new_id;
    right.timeline = TimeRange{{time.value, rate}, {right_length, rate}};
    right.link.reset();
    if (sources) {
        right.content.media()->source = sources->right;
    }
    if (auto ok = right.rescale_keyframes(-left_length); !ok) {
        return fail(ok.error());
    }
    right.speed_curve = std::move(curves->second);
    right.fade_in = 0;
    if (!right.animation_combo) {
        right.animation_in.reset();
    }
    const auto track_id = timeline.track_of_clip(clip_id);
    if (!track_id) {
        return edit::unknown_clip(clip_id);
    }

    Clip& left = *timeline.clip(clip_id);
    const Clip original = left;
    left.timeline = TimeRange{placement.start, {left_length, rate}};
    left.timeline.start.rate = rate;
    left.fade_out = 0;
    if (!left.animation_combo) {
        left.animation_out.reset();
    }
    if (sources) {
        left.content.media()->source = sources->left;
    }
    left.speed_curve = std::move(curves->first);
    auto inserted = timeline.insert_clip(*track_id, std::move(right));
    if (!inserted) {
        // The right part takes exactly what the left part gave up, so only a timeline already at
        // odds with itself refuses it; the clip is then put back whole.
        *timeline.clip(clip_id) = original;
    }
    return inserted;
}

}  // namespace morvane::models
