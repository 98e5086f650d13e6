#include "morvane/models/clip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "morvane/models/retiming.hpp"
#include "tick_math.hpp"

namespace morvane::models {

Clip Clip::make(ClipId id, ClipSource content, TimeRange timeline) {
    Clip clip;
    clip.id = id;
    clip.content = std::move(content);
    clip.timeline = timeline;
    return clip;
}

bool Clip::has_speed_curve() const noexcept {
    const auto* constant = speed_curve.as_constant();
    return constant == nullptr || !(constant->value == 1.0f);
}

double Clip::speed_curve_area() const noexcept { return SpeedCurve::integrate(speed_curve, 1.0); }

std::expected<std::optional<RationalTime>, ModelError> Clip::source_time(RationalTime t) const {
    const Rational timeline_rate = timeline.start.rate;
    if (t.rate != timeline_rate) {
        return std::unexpected(ModelError(ModelError::RateMismatch{t.rate, timeline_rate}));
    }
    const ClipSource::Media* media_content = content.media();
    if (!timeline.contains(t.value) || media_content == nullptr) {
        return std::optional<RationalTime>{};
    }
    const TimeRange& source = media_content->source;
    if (freeze_frame) {
        return std::optional<RationalTime>{source.start};
    }
    const auto offset = t.checked_sub(timeline.start);
    if (!offset) {
        return std::unexpected(offset.error());
    }
    const std::int64_t d = offset->value;
    const Int128 first = source.start.value;
    const Int128 last = first + std::max<Int128>(Int128{source.duration.value} - 1, 0);
    const Rational source_rate = source.start.rate;

    Int128 m = 0;
    if (!has_speed_curve()) {
        // A speed, timeline rate or source rate with a component below 1 is unusable: the clip
        // holds its first frame rather than dividing by zero or running backwards.
        if (speed.is_valid() && timeline_rate.is_valid() && source_rate.is_valid()) {
            const std::int64_t ticks = saturate_tick(Int128{d} * speed.num / speed.den);
            m = timeline_rate == source_rate ? ticks : RationalTime{ticks, timeline_rate}.rescale(source_rate).value;
        }
    } else {
        double f = static_cast<double>(d) / static_cast<double>(std::max<std::int64_t>(timeline.duration.value, 1));
        const double area = speed_curve_area();
        if (area > 0.0) {
            f = SpeedCurve::integrate(speed_curve, f) / area;
        }
        m = round_to_tick(static_cast<double>(source.duration.value) * f);
    }
    const Int128 position = std::clamp(reversed ? last - m : first + m, first, last);
    return std::optional<RationalTime>{RationalTime{saturate_tick(position), source_rate}};
}

std::int64_t Clip::local_tick(std::int64_t tick) const noexcept {
    const Int128 local = Int128{tick} - timeline.start.value;
    const Int128 last = std::max<Int128>(Int128{timeline.duration.value} - 1, 0);
    return saturate_tick(std::clamp<Int128>(local, 0, last));
}

double Clip::local_time(double t) const noexcept {
    const double last = std::max(static_cast<double>(timeline.duration.value) - 1.0, 0.0);
    return std::min(std::max(t - static_cast<double>(timeline.start.value), 0.0), last);
}

std::expected<void, ModelError> Clip::rescale_keyframes(std::int64_t delta) {
    if (auto ok = transform.shift_keyframes(delta); !ok) {
        return ok;
    }
    if (auto ok = volume.shift_keyframes(delta); !ok) {
        return ok;
    }
    for (EffectInstance& effect : effects) {
        for (auto& [name, param] : effect.params.entries) {
            if (auto ok = param.shift_keyframes(delta); !ok) {
                return ok;
            }
        }
    }
    if (Generator* generator = content.generated()) {
        return generator->shift_keyframes(delta);
    }
    return {};
}

std::vector<std::int64_t> Clip::beat_ticks() const {
    std::vector<std::int64_t> ticks;
    const ClipSource::Media* media_content = content.media();
    if (media_content == nullptr || media_content->source.duration.value <= 0 || beats.empty()) {
        return ticks;
    }
    const TimeRange& source = media_content->source;
    const double length = static_cast<double>(source.duration.value);
    for (const std::int64_t beat : beats) {
        if (!source.contains(beat)) {
            continue;
        }
        double e = static_cast<double>(Int128{beat} - source.start.value) / length;
        if (reversed) {
            e = 1.0 - e;
        }
        const std::int64_t offset = round_to_tick(e * static_cast<double>(timeline.duration.value));
        ticks.push_back(saturate_tick(Int128{offset} + timeline.start.value));
    }
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

float Clip::volume_at(std::int64_t t, std::int64_t duration, const ScalarParam& volume, std::int64_t fade_in,
                      std::int64_t fade_out) noexcept {
    float gain = volume.value_at_f32(static_cast<double>(t));
    if (fade_in > 0 && t < fade_in) {
        gain *= static_cast<float>(std::max<std::int64_t>(t, 0)) / static_cast<float>(fade_in);
    }
    const Int128 remaining = Int128{duration} - t;
    if (fade_out > 0 && remaining < fade_out) {
        gain *= static_cast<float>(std::max<Int128>(remaining, 0)) / static_cast<float>(fade_out);
    }
    return gain;
}

std::int64_t frame_step_for_rate(std::int64_t len, std::int32_t num, std::int32_t den) noexcept {
    const std::int64_t half_clip = std::max<std::int64_t>(len / 2, 1);
    if (num == 0) {
        return half_clip;
    }
    // ⌈num ÷ 2den⌉ in integers: a quotient in floating point can land a hair above a whole
    // number (98/1 gives 49.000000000000007) and round up to one frame too many. 32-bit fields
    // keep both operands well inside 64 bits.
    if (den == 0) {
        // An infinite half second: no cap for a positive rate, the floor of 1 for a negative one.
        return num > 0 ? half_clip : 1;
    }
    if ((num < 0) != (den < 0)) {
        return 1;  // a negative half second
    }
    const std::int64_t numerator = std::abs(static_cast<std::int64_t>(num));
    const std::int64_t divisor = 2 * std::abs(static_cast<std::int64_t>(den));
    const std::int64_t half_second = std::max<std::int64_t>((numerator + divisor - 1) / divisor, 1);
    return std::min(half_second, half_clip);
}

}  // namespace morvane::models
