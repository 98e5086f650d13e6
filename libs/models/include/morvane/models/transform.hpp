// A visual clip's placement on the canvas (five animatable members), and the addresses of a
// clip's animatable properties with the setters the parameter edits call.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <variant>

#include "morvane/models/error.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/param.hpp"

namespace morvane::models {

// The transform evaluated at one time.
struct TransformSample {
    float position_x = 0.0f;
    float position_y = 0.0f;
    float anchor_x = 0.5f;
    float anchor_y = 0.5f;
    float scale = 1.0f;
    float rotation = 0.0f;  // clockwise degrees
    float opacity = 1.0f;
    bool operator==(const TransformSample&) const = default;
};

struct AnimatedTransform {
    Vec2Param position = Vec2Param::constant(Vec2{0.0f, 0.0f});
    Vec2Param anchor_point = Vec2Param::constant(Vec2{0.5f, 0.5f});
    ScalarParam scale = ScalarParam::constant(1.0f);
    ScalarParam rotation = ScalarParam::constant(0.0f);
    ScalarParam opacity = ScalarParam::constant(1.0f);

    TransformSample sample(std::int64_t tick) const noexcept { return sample_at(static_cast<double>(tick)); }
    TransformSample sample_at(double t) const noexcept;

    // Every number finite, scale > 0, opacity within 0..=1 ("invalid transform: …").
    static std::expected<void, ModelError> validate(const TransformSample& sample);

    // Constant members take the sample's value; keyframed ones get a linear keyframe at the tick.
    void set_at_tick(const TransformSample& sample, std::int64_t tick);
    void set_constant(const TransformSample& sample);
    // Stops at the first overflow; members shifted before it stay shifted.
    std::expected<void, ModelError> shift_keyframes(std::int64_t delta);

    bool operator==(const AnimatedTransform&) const = default;
};

enum class ShapeParam { Width, Height, CornerRadius, InnerRatio, Fill, StrokeColor, StrokeWidth };

std::string_view to_string(ShapeParam param) noexcept;

// One animatable property of a clip.
struct ParamTarget {
    struct Position {
        bool operator==(const Position&) const = default;
    };
    struct AnchorPoint {
        bool operator==(const AnchorPoint&) const = default;
    };
    struct Scale {
        bool operator==(const Scale&) const = default;
    };
    struct Rotation {
        bool operator==(const Rotation&) const = default;
    };
    struct Opacity {
        bool operator==(const Opacity&) const = default;
    };
    struct Speed {
        bool operator==(const Speed&) const = default;
    };
    struct Volume {
        bool operator==(const Volume&) const = default;
    };
    struct Effect {
        std::uint32_t effect = 0;  // index into the clip's effect chain
        std::uint32_t param = 0;   // index into that effect's catalog parameters
        bool operator==(const Effect&) const = default;
    };
    struct Shape {
        ShapeParam param = ShapeParam::Width;
        bool operator==(const Shape&) const = default;
    };

    std::variant<Position, AnchorPoint, Scale, Rotation, Opacity, Speed, Volume, Effect, Shape> value;

    // The variant's name as messages show it ("Position", "AnchorPoint", …).
    std::string_view name() const noexcept;

    bool operator==(const ParamTarget&) const = default;
};

namespace params {

// On failure nothing has changed.
std::expected<void, ModelError> set_transform_constant(AnimatedTransform& transform, const ParamTarget& target,
                                                       const ParamValue& value);
std::expected<void, ModelError> set_transform_keyframe(AnimatedTransform& transform, const ParamTarget& target,
                                                       std::int64_t tick, const ParamValue& value, Easing easing);
std::expected<void, ModelError> remove_transform_keyframe(AnimatedTransform& transform, const ParamTarget& target,
                                                          std::int64_t tick);

std::expected<void, ModelError> set_shape_param_constant(Generator& generator, ShapeParam param,
                                                         const ParamValue& value);
std::expected<void, ModelError> set_shape_param_keyframe(Generator& generator, ShapeParam param, std::int64_t tick,
                                                         const ParamValue& value, Easing easing);
std::expected<void, ModelError> remove_shape_param_keyframe(Generator& generator, ShapeParam param, std::int64_t tick);

}  // namespace params

}  // namespace morvane::models
