// Speed curves (keyframed speed multipliers at per-mille positions along a clip) with their
// built-in ramp presets, the cutting of a curve when a clip is split, and the clips derived
// from a media clip: a freeze frame and its extracted audio.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/models/clip.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/param.hpp"

namespace morvane::models {

inline constexpr std::int64_t kSpeedCurveTicks = 1000;
inline constexpr float kMinSpeedMultiplier = 0.05f;
inline constexpr float kMaxSpeedMultiplier = 100.0f;

struct SpeedRamp {
    // The preset's keyframes ("hero", "bullet", "montage", "ramp_up", "ramp_down", "jump_cut",
    // "flash_in", "flash_out"), or none for any other name.
    static std::optional<std::vector<Keyframe<float>>> preset(std::string_view name);
};

struct SpeedCurve {
    // Valid keyframes, ticks within 0..=1000, values finite within 0.05..=100.
    static std::expected<void, ModelError> validate(const ScalarParam& curve);

    // The area under the curve from the clip start to the fraction x (clamped to 0..=1). A
    // keyframed curve without keyframes (only a file can hold one) integrates to 0.
    static double integrate(const ScalarParam& curve, double x) noexcept;
};

namespace retiming {

// The two curves of the parts of a clip split at the fraction x of its length.
std::expected<std::pair<ScalarParam, ScalarParam>, ModelError> split_speed_ramp(const ScalarParam& curve, double x);

// The part of a keyframed curve between the fractions a and b, re-expressed over 0..=1000.
std::expected<ScalarParam, ModelError> split_speed_curve(const ScalarParam& curve, double a, double b);

// A new clip holding the source frame at `source` for the placement; the input is unchanged.
std::expected<Clip, ModelError> freeze_frame(const Clip& clip, RationalTime source, TimeRange placement);

// A new clip carrying the clip's sound, tagged as extracted audio.
std::expected<Clip, ModelError> extract_audio(const Clip& clip);

}  // namespace retiming

}  // namespace morvane::models
