// How one clip sounds and how fast it plays: volume and fades, beats, pitch lock, noise
// reduction, audio role, constant speed with direction, and the speed ramp.
#include <algorithm>
#include <cmath>

#include "edit_support.hpp"
#include "morvane/models/number_format.hpp"
#include "morvane/models/retiming.hpp"
#include "tick_math.hpp"

namespace morvane::models {

using edit::fail;
using edit::Result;

namespace edit {

Result<> check_volume(float volume) {
    if (!std::isfinite(volume) || volume < 0.0f || volume > kMaxVolume) {
        return invalid("volume must be between 0 and " + format_number(kMaxVolume));
    }
    return {};
}

}  // namespace edit

namespace {

Result<> check_fade(const char* name, std::int64_t ticks, std::int64_t clip_ticks) {
    if (ticks < 0) {
        return edit::invalid(std::string(name) + " must be \u2265 0");
    }
    if (ticks > clip_ticks) {
        return edit::invalid(std::string(name) + " (" + std::to_string(ticks) + " ticks) is longer than the clip (" +
                             std::to_string(clip_ticks) + " ticks)");
    }
    return {};
}

bool is_constant_one(const ScalarParam& curve) {
    const auto* constant = curve.as_constant();
    return constant != nullptr && constant->value == 1.0f;
}

}  // namespace

std::expected<void, ModelError> Project::set_clip_audio(ClipId clip_id, std::optional<float> volume,
                                                        RationalTime fade_in, RationalTime fade_out) {
    if (volume) {
        if (auto ok = edit::check_volume(*volume); !ok) {
            return ok;
        }
    }
    for (const RationalTime fade : {fade_in, fade_out}) {
        if (auto ok = edit::expect_timeline_rate(timeline, fade); !ok) {
            return ok;
        }
    }
    const auto clip = edit::find_media_clip(timeline, clip_id, "volume requires a media-backed clip");
    if (!clip) {
        return fail(clip.error());
    }
    Clip& target = **clip;
    const std::int64_t length = target.timeline.duration.value;
    if (auto ok = check_fade("fade_in", fade_in.value, length); !ok) {
        return ok;
    }
    if (auto ok = check_fade("fade_out", fade_out.value, length); !ok) {
        return ok;
    }
    if (volume) {
        target.volume = ScalarParam::constant(*volume);
    }
    target.fade_in = fade_in.value;
    target.fade_out = fade_out.value;
    return {};
}

std::expected<std::vector<std::int64_t>, ModelError> Project::set_clip_beats(ClipId clip_id,
                                                                             std::vector<std::int64_t> beats) {
    const auto clip = edit::find_media_clip(timeline, clip_id, "beats require a media-backed clip");
    if (!clip) {
        return fail(clip.error());
    }
    const TimeRange& source = (*clip)->content.media()->source;
    std::erase_if(beats, [&](std::int64_t beat) { return !source.contains(beat); });
    std::sort(beats.begin(), beats.end());
    beats.erase(std::unique(beats.begin(), beats.end()), beats.end());
    std::swap((*clip)->beats, beats);
    return beats;
}

std::expected<void, ModelError> Project::set_clip_pitch(ClipId clip_id, bool preserve) {
    const auto clip = edit::find_media_clip(timeline, clip_id, "pitch lock requires a media-backed clip");
    if (!clip) {
        return fail(clip.error());
    }
    (*clip)->preserve_pitch = preserve;
    return {};
}

std::expected<bool, ModelError> Project::set_denoise(ClipId clip_id, bool denoise) {
    const auto clip = edit::find_media_clip(timeline, clip_id, "noise reduction requires a media-backed clip");
    if (!clip) {
        return fail(clip.error());
    }
    return std::exchange((*clip)->denoise, denoise);
}

std::expected<void, ModelError> Project::set_audio_role(ClipId clip_id, std::optional<AudioRole> role) {
    const auto track = edit::indexed_track(timeline, clip_id);
    if (!track) {
        return fail(track.error());
    }
    if ((*track)->kind != TrackKind::Audio) {
        return fail(ModelError::TrackKindMismatch{(*track)->id, (*track)->kind});
    }
    const auto clip = edit::clip_on(**track, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    (*clip)->audio_role = role;
    return {};
}

std::expected<std::int64_t, ModelError> Project::retimed_duration(const Clip& clip, Rational speed,
                                                                  const ScalarParam& curve) const {
    const ClipSource::Media* content = clip.content.media();
    if (content == nullptr) {
        return edit::invalid("speed requires a media-backed clip");
    }
    if (!speed.is_valid()) {
        // Only a stored file can carry such a speed; never divide by it.
        return edit::invalid("speed must be positive");
    }
    const std::int64_t source_length = content->source.duration.rescale(timeline.frame_rate).value;
    if (is_constant_one(curve)) {
        const Int128 length = Int128{source_length} * speed.den / speed.num;
        return std::max<std::int64_t>(saturate_tick(length), 1);
    }
    const double rate =
        static_cast<double>(speed.num) / static_cast<double>(speed.den) * SpeedCurve::integrate(curve, 1.0);
    if (rate <= 0.0) {
        return std::max<std::int64_t>(source_length, 1);
    }
    return std::max<std::int64_t>(round_to_tick(static_cast<double>(source_length) / rate), 1);
}

namespace {

// The clip's placement at the length `speed` and `curve` give it, after the overlap test on its
// own track. The start keeps its tick and takes the timeline's rate.
Result<TimeRange> retimed_placement(const Project& project, const Clip& clip, Rational speed,
                                    const ScalarParam& curve) {
    const auto length = project.retimed_duration(clip, speed, curve);
    if (!length) {
        return fail(length.error());
    }
    const Timeline& timeline = project.timeline;
    const Rational rate = timeline.frame_rate;
    const TimeRange placement{{clip.timeline.start.value, rate}, {*length, rate}};
    const Track& track = *timeline.track(*timeline.track_of_clip(clip.id));
    if (auto ok = edit::check_free(track, placement, clip.id); !ok) {
        return fail(ok.error());
    }
    return placement;
}

}  // namespace

std::expected<void, ModelError> Project::set_clip_speed(ClipId clip_id, Rational speed, bool reversed) {
    if (speed.num < 1 || speed.den < 1) {
        return edit::invalid("speed must be positive");
    }
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    Clip& target = **clip;
    if (target.freeze_frame) {
        return edit::invalid("freeze-frame clips cannot be retimed");
    }
    if (!target.is_media()) {
        return edit::invalid("speed requires a media-backed clip");
    }
    const auto placement = retimed_placement(*this, target, speed, target.speed_curve);
    if (!placement) {
        return fail(placement.error());
    }
    target.speed = speed;
    target.reversed = reversed;
    target.timeline = *placement;
    return {};
}

std::expected<void, ModelError> Project::set_speed_curve(ClipId clip_id, std::optional<ScalarParam> curve) {
    if (curve) {
        if (auto ok = SpeedCurve::validate(*curve); !ok) {
            return ok;
        }
    }
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    Clip& target = **clip;
    if (target.freeze_frame) {
        return edit::invalid("freeze-frame clips cannot use speed curves");
    }
    if (!target.is_media()) {
        return edit::invalid("speed ramps require a media-backed clip");
    }
    ScalarParam next = curve ? std::move(*curve) : ScalarParam::constant(1.0f);
    const auto placement = retimed_placement(*this, target, target.speed, next);
    if (!placement) {
        return fail(placement.error());
    }
    target.speed_curve = std::move(next);
    target.timeline = *placement;
    return {};
}

}  // namespace morvane::models
