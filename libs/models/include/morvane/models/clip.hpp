// One item on a track: its content and placement with every setting it carries (transform,
// retiming, audio, looks, animations, template slot), and the clip-level time mapping the
// renderer and the audio mixer call on every frame.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "morvane/models/effect.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/param.hpp"
#include "morvane/models/slot_media.hpp"
#include "morvane/models/time.hpp"
#include "morvane/models/transform.hpp"

namespace morvane::models {

// A template slot marker, set only on media clips.
struct Replaceable {
    std::uint32_t order = 0;
    SlotMedia accepts = SlotMedia::Any;
    std::optional<std::string> label;
    bool operator==(const Replaceable&) const = default;
};

struct Clip {
    ClipId id;
    ClipSource content;
    TimeRange timeline;  // placement at the timeline rate
    bool freeze_frame = false;
    std::optional<std::uint64_t> link;  // link group
    AnimatedTransform transform;
    Rational speed{1, 1};
    bool reversed = false;
    ScalarParam speed_curve = ScalarParam::constant(1.0f);  // ticks are per-mille of the clip
    bool preserve_pitch = true;
    ScalarParam volume = ScalarParam::constant(1.0f);
    std::int64_t fade_in = 0;
    std::int64_t fade_out = 0;
    bool denoise = false;
    CropRect crop;
    bool flip_h = false;
    bool flip_v = false;
    std::vector<EffectInstance> effects;
    std::vector<std::int64_t> beats;  // in the media's own ticks
    std::optional<Mask> mask;
    std::optional<ChromaKey> chroma_key;
    std::optional<StabilizeLevel> stabilize;
    std::optional<Filter> filter;
    std::optional<Lut> lut;
    ColorAdjustments adjust;
    std::optional<AnimationRef> animation_in;
    std::optional<AnimationRef> animation_out;
    std::optional<AnimationRef> animation_combo;
    std::optional<AudioRole> audio_role;
    std::optional<Replaceable> replaceable;
    bool text_editable = false;

    // A clip with the creation defaults in every field but these.
    static Clip make(ClipId id, ClipSource content, TimeRange timeline);

    bool is_media() const noexcept { return content.media() != nullptr; }

    // True unless the speed curve is exactly the constant 1.0 (a NaN constant counts as a curve).
    bool has_speed_curve() const noexcept;

    // The curve's mean multiplier: its integral over the whole clip.
    double speed_curve_area() const noexcept;

    // The media time shown at timeline time t, or none outside the clip or for generated
    // content. t must carry the clip's timeline rate. Allocates nothing.
    std::expected<std::optional<RationalTime>, ModelError> source_time(RationalTime t) const;

    // Timeline tick to clip-local tick, clamped to the clip.
    std::int64_t local_tick(std::int64_t tick) const noexcept;
    double local_time(double t) const noexcept;

    // Shifts every clip-local keyframe (transform, volume, effect parameters, shape parameters;
    // not the per-mille speed curve). Stops at the first overflow with earlier ones shifted:
    // callers work on a copy.
    std::expected<void, ModelError> rescale_keyframes(std::int64_t delta);

    // The beats as ascending timeline ticks, spread linearly over the clip.
    std::vector<std::int64_t> beat_ticks() const;

    // The gain at position t of a clip of `duration`, with linear fades; all in clip-local ticks.
    static float volume_at(std::int64_t t, std::int64_t duration, const ScalarParam& volume, std::int64_t fade_in,
                           std::int64_t fade_out) noexcept;

    bool operator==(const Clip&) const = default;
};

// The length of an entrance or exit animation: half a second of frames at num/den, but never
// more than half the clip, and at least 1.
std::int64_t frame_step_for_rate(std::int64_t len, std::int32_t num, std::int32_t den) noexcept;

}  // namespace morvane::models
