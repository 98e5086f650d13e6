#include "morvane/models/transform.hpp"

#include <cmath>

#include "morvane/models/value_checks.hpp"

namespace morvane::models {
namespace {

using Result = std::expected<void, ModelError>;

Result invalid(std::string text) { return std::unexpected(ModelError::invalid_parameter(std::move(text))); }

const char* const kNotTransform = "parameter is not a clip transform property";

// The member a transform target addresses: exactly one of the two pointers is set, or neither
// for targets outside the transform.
struct Member {
    Vec2Param* point = nullptr;
    ScalarParam* scalar = nullptr;
};

Member member_of(AnimatedTransform& t, const ParamTarget& target) {
    if (std::holds_alternative<ParamTarget::Position>(target.value)) return {&t.position, nullptr};
    if (std::holds_alternative<ParamTarget::AnchorPoint>(target.value)) return {&t.anchor_point, nullptr};
    if (std::holds_alternative<ParamTarget::Scale>(target.value)) return {nullptr, &t.scale};
    if (std::holds_alternative<ParamTarget::Rotation>(target.value)) return {nullptr, &t.rotation};
    if (std::holds_alternative<ParamTarget::Opacity>(target.value)) return {nullptr, &t.opacity};
    return {};
}

// The kind and value checks of a transform target; on success the value to store.
Result check_transform_value(const ParamTarget& target, const ParamValue& value) {
    const bool point = std::holds_alternative<ParamTarget::Position>(target.value) ||
                       std::holds_alternative<ParamTarget::AnchorPoint>(target.value);
    if (point) {
        const Vec2* v = std::get_if<Vec2>(&value);
        if (v == nullptr) {
            return invalid("expected a vec2 value");
        }
        if (!std::isfinite(v->x) || !std::isfinite(v->y)) {
            const bool anchor = std::holds_alternative<ParamTarget::AnchorPoint>(target.value);
            return std::unexpected(
                ModelError::invalid_transform(anchor ? "non-finite anchor" : "non-finite component"));
        }
        return {};
    }
    const float* v = std::get_if<float>(&value);
    if (v == nullptr) {
        return invalid("expected a scalar value");
    }
    if (std::holds_alternative<ParamTarget::Scale>(target.value)) return check_scale(*v);
    if (std::holds_alternative<ParamTarget::Rotation>(target.value)) return check_finite(*v);
    return check_opacity(*v);
}

// Runs `apply` on the checked member; targets outside the transform are refused.
template <class Apply>
Result with_transform_member(AnimatedTransform& transform, const ParamTarget& target, const ParamValue& value,
                             Apply apply) {
    const Member member = member_of(transform, target);
    if (member.point == nullptr && member.scalar == nullptr) {
        return invalid(kNotTransform);
    }
    if (auto ok = check_transform_value(target, value); !ok) {
        return ok;
    }
    if (member.point != nullptr) {
        apply(*member.point, std::get<Vec2>(value));
    } else {
        apply(*member.scalar, std::get<float>(value));
    }
    return {};
}

// Which shape member a shape parameter addresses, after the shape restrictions.
struct ShapeMember {
    ScalarParam* scalar = nullptr;
    ColorParam* colour = nullptr;
};

std::expected<ShapeMember, ModelError> shape_member(Generator& generator, ShapeParam param) {
    auto* shape = generator.get_if<Generator::Shape>();
    if (shape == nullptr) {
        return std::unexpected(ModelError::invalid_parameter("shape parameters apply only to shape generator clips"));
    }
    auto* star = std::get_if<ShapeKind::Star>(&shape->shape.kind);
    const bool stroke_param = param == ShapeParam::StrokeColor || param == ShapeParam::StrokeWidth;
    if (param == ShapeParam::InnerRatio && star == nullptr) {
        return std::unexpected(ModelError::invalid_parameter("inner_ratio applies only to star shapes"));
    }
    if (stroke_param && !shape->stroke) {
        return std::unexpected(
            ModelError::invalid_parameter("shape has no stroke \u2014 set one via SetGenerator first"));
    }
    switch (param) {
        case ShapeParam::Width: return ShapeMember{&shape->width, nullptr};
        case ShapeParam::Height: return ShapeMember{&shape->height, nullptr};
        case ShapeParam::CornerRadius: return ShapeMember{&shape->corner_radius, nullptr};
        case ShapeParam::InnerRatio: return ShapeMember{&star->inner_ratio, nullptr};
        case ShapeParam::Fill: return ShapeMember{nullptr, &shape->rgba};
        case ShapeParam::StrokeColor: return ShapeMember{nullptr, &shape->stroke->rgba};
        case ShapeParam::StrokeWidth: return ShapeMember{&shape->stroke->width, nullptr};
    }
    return ShapeMember{};
}

Result check_shape_value(ShapeParam param, const ParamValue& value) {
    if (param == ShapeParam::Fill || param == ShapeParam::StrokeColor) {
        return std::holds_alternative<Rgba>(value) ? Result{} : invalid("expected a color value");
    }
    const float* v = std::get_if<float>(&value);
    if (v == nullptr) {
        return invalid("expected a scalar value");
    }
    switch (param) {
        case ShapeParam::Width:
        case ShapeParam::Height: return check_shape_size(*v);
        case ShapeParam::CornerRadius: return check_corner_radius(*v);
        case ShapeParam::InnerRatio: return check_inner_ratio(*v);
        default: return check_stroke_width(*v);
    }
}

template <class Apply>
Result with_shape_member(Generator& generator, ShapeParam param, const ParamValue& value, Apply apply) {
    const auto member = shape_member(generator, param);
    if (!member) {
        return std::unexpected(member.error());
    }
    if (auto ok = check_shape_value(param, value); !ok) {
        return ok;
    }
    if (member->colour != nullptr) {
        apply(*member->colour, std::get<Rgba>(value));
    } else {
        apply(*member->scalar, std::get<float>(value));
    }
    return {};
}

std::string no_keyframe(std::string_view name, std::int64_t tick) {
    return "no " + std::string(name) + " keyframe at tick " + std::to_string(tick);
}

}  // namespace

TransformSample AnimatedTransform::sample_at(double t) const noexcept {
    const Vec2 p = position.value_at_vec2(t);
    const Vec2 a = anchor_point.value_at_vec2(t);
    return TransformSample{
        p.x, p.y, a.x, a.y, scale.value_at_f32(t), rotation.value_at_f32(t), opacity.value_at_f32(t)};
}

Result AnimatedTransform::validate(const TransformSample& s) {
    for (const float v : {s.position_x, s.position_y, s.anchor_x, s.anchor_y, s.scale, s.rotation, s.opacity}) {
        if (!std::isfinite(v)) {
            return std::unexpected(ModelError::invalid_transform("non-finite component"));
        }
    }
    if (auto ok = check_scale(s.scale); !ok) {
        return ok;
    }
    return check_opacity(s.opacity);
}

void AnimatedTransform::set_at_tick(const TransformSample& s, std::int64_t tick) {
    const auto write = [tick](auto& param, auto value) {
        if (param.is_constant()) {
            param.set_constant(value);
        } else {
            param.set_keyframe(tick, value, Easing::linear());
        }
    };
    write(position, Vec2{s.position_x, s.position_y});
    write(anchor_point, Vec2{s.anchor_x, s.anchor_y});
    write(scale, s.scale);
    write(rotation, s.rotation);
    write(opacity, s.opacity);
}

void AnimatedTransform::set_constant(const TransformSample& s) {
    position.set_constant(Vec2{s.position_x, s.position_y});
    anchor_point.set_constant(Vec2{s.anchor_x, s.anchor_y});
    scale.set_constant(s.scale);
    rotation.set_constant(s.rotation);
    opacity.set_constant(s.opacity);
}

Result AnimatedTransform::shift_keyframes(std::int64_t delta) {
    if (auto ok = position.shift_keyframes(delta); !ok) return ok;
    if (auto ok = anchor_point.shift_keyframes(delta); !ok) return ok;
    if (auto ok = scale.shift_keyframes(delta); !ok) return ok;
    if (auto ok = rotation.shift_keyframes(delta); !ok) return ok;
    return opacity.shift_keyframes(delta);
}

std::string_view to_string(ShapeParam param) noexcept {
    switch (param) {
        case ShapeParam::Width: return "Width";
        case ShapeParam::Height: return "Height";
        case ShapeParam::CornerRadius: return "CornerRadius";
        case ShapeParam::InnerRatio: return "InnerRatio";
        case ShapeParam::Fill: return "Fill";
        case ShapeParam::StrokeColor: return "StrokeColor";
        case ShapeParam::StrokeWidth: return "StrokeWidth";
    }
    return "Width";
}

std::string_view ParamTarget::name() const noexcept {
    static constexpr std::string_view kNames[] = {"Position", "AnchorPoint", "Scale",  "Rotation", "Opacity",
                                                  "Speed",    "Volume",      "Effect", "Shape"};
    return kNames[value.index()];
}

namespace params {

Result set_transform_constant(AnimatedTransform& transform, const ParamTarget& target, const ParamValue& value) {
    return with_transform_member(transform, target, value, [](auto& param, auto v) { param.set_constant(v); });
}

Result set_transform_keyframe(AnimatedTransform& transform, const ParamTarget& target, std::int64_t tick,
                              const ParamValue& value, Easing easing) {
    if (auto ok = easing.validate(); !ok) {
        return ok;
    }
    return with_transform_member(transform, target, value,
                                 [&](auto& param, auto v) { param.set_keyframe(tick, v, easing); });
}

Result remove_transform_keyframe(AnimatedTransform& transform, const ParamTarget& target, std::int64_t tick) {
    const Member member = member_of(transform, target);
    if (member.point == nullptr && member.scalar == nullptr) {
        return invalid(kNotTransform);
    }
    const bool removed =
        member.point != nullptr ? member.point->remove_keyframe(tick) : member.scalar->remove_keyframe(tick);
    if (!removed) {
        return invalid(no_keyframe(target.name(), tick));
    }
    return {};
}

Result set_shape_param_constant(Generator& generator, ShapeParam param, const ParamValue& value) {
    return with_shape_member(generator, param, value, [](auto& member, auto v) { member.set_constant(v); });
}

Result set_shape_param_keyframe(Generator& generator, ShapeParam param, std::int64_t tick, const ParamValue& value,
                                Easing easing) {
    if (auto ok = easing.validate(); !ok) {
        return ok;
    }
    return with_shape_member(generator, param, value,
                             [&](auto& member, auto v) { member.set_keyframe(tick, v, easing); });
}

Result remove_shape_param_keyframe(Generator& generator, ShapeParam param, std::int64_t tick) {
    const auto member = shape_member(generator, param);
    if (!member) {
        return std::unexpected(member.error());
    }
    const bool removed =
        member->colour != nullptr ? member->colour->remove_keyframe(tick) : member->scalar->remove_keyframe(tick);
    if (!removed) {
        return invalid(no_keyframe(to_string(param), tick));
    }
    return {};
}

}  // namespace params

}  // namespace morvane::models
