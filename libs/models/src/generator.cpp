#include "morvane/models/generator.hpp"

#include <cmath>

#include "morvane/core/unicode_space.hpp"
#include "morvane/models/number_format.hpp"
#include "morvane/models/stickers.hpp"
#include "morvane/models/value_checks.hpp"

namespace morvane::models {
namespace {

using Result = std::expected<void, ModelError>;

Result invalid(std::string text) { return std::unexpected(ModelError::invalid_parameter(std::move(text))); }

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// Keyframe rules first, then the constant or every keyframe value through `check`.
template <class V, class Check>
Result check_param(const Param<V>& param, Check check) {
    if (auto ok = param.validate_keyframes(); !ok) {
        return ok;
    }
    if (const auto* constant = param.as_constant()) {
        return check(constant->value);
    }
    for (const auto& k : param.keyframes()) {
        if (auto ok = check(k.value); !ok) {
            return ok;
        }
    }
    return {};
}

Result any_colour(Rgba) { return {}; }

Result count_within(const char* name, std::uint32_t value) {
    if (value >= 3 && value <= 20) {
        return {};
    }
    return invalid(std::string(name) + " must be in 3..=" + std::to_string(20));
}

Result validate_shape(const Generator::Shape& shape) {
    const Result kind =
        std::visit(Overloaded{
                       [](const ShapeKind::Polygon& p) { return count_within("polygon sides", p.sides); },
                       [](const ShapeKind::Star& s) {
                           if (auto ok = count_within("star points", s.points); !ok) {
                               return ok;
                           }
                           return check_param(s.inner_ratio, check_inner_ratio);
                       },
                       [](const ShapePath& path) { return path.validate(); },
                       [](const auto&) { return Result{}; },
                   },
                   shape.shape.kind);
    if (!kind) {
        return kind;
    }
    if (auto ok = check_param(shape.rgba, any_colour); !ok) {
        return ok;
    }
    if (auto ok = check_param(shape.width, check_shape_size); !ok) {
        return ok;
    }
    if (auto ok = check_param(shape.height, check_shape_size); !ok) {
        return ok;
    }
    if (auto ok = check_param(shape.corner_radius, check_corner_radius); !ok) {
        return ok;
    }
    if (shape.stroke) {
        if (auto ok = check_param(shape.stroke->rgba, any_colour); !ok) {
            return ok;
        }
        return check_param(shape.stroke->width, check_stroke_width);
    }
    return {};
}

}  // namespace

Result ShapePath::validate() const {
    if (points.size() < 2) {
        return invalid("shape path needs at least 2 points");
    }
    for (const ShapePathPoint& p : points) {
        for (const float v : {p.anchor.x, p.anchor.y, p.handle_in.x, p.handle_in.y, p.handle_out.x, p.handle_out.y}) {
            if (!std::isfinite(v) || std::fabs(v) > kMaxPathCoordinate) {
                return invalid("shape path coordinate out of range (|v| <= " + format_number(kMaxPathCoordinate) + ")");
            }
        }
    }
    return {};
}

Result Generator::validate() const {
    return std::visit(Overloaded{
                          [](const Text& text) { return text.style.validate(); },
                          [](const Shape& shape) { return validate_shape(shape); },
                          [](const Sticker& sticker) {
                              if (sticker.asset.empty() || stickers::builtin(sticker.asset) != nullptr) {
                                  return Result{};
                              }
                              return invalid("unknown sticker '" + sticker.asset + "'");
                          },
                          [](const Lottie& lottie) {
                              if (core::is_blank(lottie.path)) {
                                  return invalid("empty lottie path");
                              }
                              if (lottie.width == 0 || lottie.height == 0) {
                                  return invalid("lottie intrinsic size must be non-zero");
                              }
                              return Result{};
                          },
                          [](const auto&) { return Result{}; },
                      },
                      value);
}

Result Generator::shift_keyframes(std::int64_t delta) {
    Shape* shape = get_if<Shape>();
    if (shape == nullptr) {
        return {};
    }
    if (auto ok = shape->rgba.shift_keyframes(delta); !ok) {
        return ok;
    }
    for (ScalarParam* p : {&shape->width, &shape->height, &shape->corner_radius}) {
        if (auto ok = p->shift_keyframes(delta); !ok) {
            return ok;
        }
    }
    if (auto* star = std::get_if<ShapeKind::Star>(&shape->shape.kind)) {
        if (auto ok = star->inner_ratio.shift_keyframes(delta); !ok) {
            return ok;
        }
    }
    if (shape->stroke) {
        if (auto ok = shape->stroke->rgba.shift_keyframes(delta); !ok) {
            return ok;
        }
        return shape->stroke->width.shift_keyframes(delta);
    }
    return {};
}

}  // namespace morvane::models
