// Animatable parameters: one constant value, or keyframes with an easing curve from each keyframe
// to the next. Evaluation allocates nothing and finds its segment by binary search, because the
// renderer evaluates every animated property of every visible clip on every frame.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <expected>
#include <variant>
#include <vector>

#include "morvane/core/rgba.hpp"
#include "morvane/models/error.hpp"

namespace morvane::models {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Vec2&) const = default;
};

using core::packed_rgba;
using core::Rgba;
using core::rgba_from_packed;

// Blends two packed colours channel by channel: rounded half away from zero, clamped to 0..=255.
// The weight is not clamped.
std::uint32_t lerp_rgba(std::uint32_t a, std::uint32_t b, float w) noexcept;
inline Rgba lerp_rgba(Rgba a, Rgba b, float w) noexcept {
    return rgba_from_packed(lerp_rgba(packed_rgba(a), packed_rgba(b), w));
}

// The curve of one keyframe segment. `points` (x1, y1, x2, y2) matter only for Bezier; the
// factories leave them zero for the named curves so that equal easings compare equal.
struct Easing {
    enum class Kind { Linear, EaseIn, EaseOut, EaseInOut, Bezier };

    Kind kind = Kind::Linear;
    std::array<float, 4> points{};

    static constexpr Easing linear() noexcept { return Easing{}; }
    static constexpr Easing ease_in() noexcept { return Easing{Kind::EaseIn, {}}; }
    static constexpr Easing ease_out() noexcept { return Easing{Kind::EaseOut, {}}; }
    static constexpr Easing ease_in_out() noexcept { return Easing{Kind::EaseInOut, {}}; }
    static constexpr Easing bezier(float x1, float y1, float x2, float y2) noexcept {
        return Easing{Kind::Bezier, {x1, y1, x2, y2}};
    }

    // The eased progress. Named curves apply their formula unclamped; a bezier gives 0 at t <= 0
    // and 1 at t >= 1.
    float apply(float t) const noexcept;

    // Every named curve is valid; a bezier needs finite points and x1, x2 within 0..=1.
    std::expected<void, ModelError> validate() const;

    // The curve parameter s in 0..=1 at which the bezier's x equals t: at most seven Newton
    // steps, then a bounded bisection.
    static float solve_bezier_x(float t, float x1, float x2) noexcept;

    // The area under the curve from 0 to u (u clamped to 0..=1).
    float integral(float u) const noexcept;

    // The part of the curve between the progresses `from` and `to`, rescaled to run from (0, 0)
    // to (1, 1).
    std::expected<Easing, ModelError> subsegment(float from, float to) const;

    bool operator==(const Easing&) const = default;
};

template <class V>
struct Keyframe {
    std::int64_t tick = 0;  // clip-local; speed curves use thousandths of the clip's length
    V value{};
    Easing easing{};  // shapes the segment from this keyframe to the next
    bool operator==(const Keyframe&) const = default;
};

// One animatable value of kind V (float for scalars, Vec2 for points, Rgba for colours).
// A keyframed parameter normally holds at least one keyframe with strictly ascending ticks;
// one read from a file may not, so nothing here reads past an empty list: evaluation then
// gives the kind's zero value.
template <class V>
struct Param {
    struct Constant {
        V value{};
        bool operator==(const Constant&) const = default;
    };
    struct Keyframed {
        std::vector<Keyframe<V>> keyframes;
        bool operator==(const Keyframed&) const = default;
    };

    std::variant<Constant, Keyframed> state{Constant{}};

    static Param constant(V value) { return Param{Constant{value}}; }
    static Param keyframed(std::vector<Keyframe<V>> keyframes) { return Param{Keyframed{std::move(keyframes)}}; }

    bool is_constant() const noexcept { return std::holds_alternative<Constant>(state); }
    const Constant* as_constant() const noexcept { return std::get_if<Constant>(&state); }
    const Keyframed* as_keyframed() const noexcept { return std::get_if<Keyframed>(&state); }
    // The keyframes, or an empty list for a constant.
    const std::vector<Keyframe<V>>& keyframes() const noexcept;

    // The value at a clip-local time (fractional ticks allowed; t must be finite). Never fails.
    V value_at(double t) const noexcept;
    float value_at_f32(double t) const noexcept requires std::same_as<V, float> { return value_at(t); }
    Vec2 value_at_vec2(double t) const noexcept requires std::same_as<V, Vec2> { return value_at(t); }
    Rgba value_at_color(double t) const noexcept requires std::same_as<V, Rgba> { return value_at(t); }

    void set_constant(V value);
    // Inserts a keyframe, or replaces value and easing of the one at the same tick. On a
    // constant the parameter becomes exactly this one keyframe. The caller validates the easing.
    void set_keyframe(std::int64_t tick, V value, Easing easing);
    // True when a keyframe at exactly `tick` was removed; removing the last one leaves a constant
    // holding its value.
    bool remove_keyframe(std::int64_t tick);
    // Adds `delta` to every tick; on overflow fails with TimeOverflow and keeps the old list.
    std::expected<void, ModelError> shift_keyframes(std::int64_t delta);
    // A keyframed list must be non-empty, strictly ascending and hold valid easings.
    std::expected<void, ModelError> validate_keyframes() const;

    bool operator==(const Param&) const = default;
};

using ScalarParam = Param<float>;
using Vec2Param = Param<Vec2>;
using ColorParam = Param<Rgba>;

// A value handed to a parameter edit before it is known to fit the target property.
using ParamValue = std::variant<float, Vec2, Rgba>;

extern template struct Param<float>;
extern template struct Param<Vec2>;
extern template struct Param<Rgba>;

}  // namespace morvane::models
