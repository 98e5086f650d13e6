#include <array>
#include <cmath>
#include <utility>

#include "morvane/models/param.hpp"

namespace morvane::models {
namespace {

constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23

// The bezier coordinate at curve parameter s for control values p1 and p2, in 32-bit floats.
struct BezierAxis {
    float a;
    float b;
    float c;

    static BezierAxis of(float p1, float p2) noexcept {
        const float c = 3.0f * p1;
        const float b = 3.0f * (p2 - p1) - c;
        return BezierAxis{1.0f - c - b, b, c};
    }
    float at(float s) const noexcept { return ((a * s + b) * s + c) * s; }
    float slope(float s) const noexcept { return (3.0f * a * s + 2.0f * b) * s + c; }
};

struct Point {
    float x;
    float y;
};

Point lerp(Point p, Point q, float s) noexcept { return Point{p.x + (q.x - p.x) * s, p.y + (q.y - p.y) * s}; }

using Cubic = std::array<Point, 4>;

// De Casteljau's split of a cubic at s into its left and right parts.
std::pair<Cubic, Cubic> split(const Cubic& p, float s) noexcept {
    const Point p01 = lerp(p[0], p[1], s);
    const Point p12 = lerp(p[1], p[2], s);
    const Point p23 = lerp(p[2], p[3], s);
    const Point p012 = lerp(p01, p12, s);
    const Point p123 = lerp(p12, p23, s);
    const Point mid = lerp(p012, p123, s);
    return {Cubic{p[0], p01, p012, mid}, Cubic{mid, p123, p23, p[3]}};
}

// The named curves as bezier control points (x1, y1, x2, y2).
std::array<float, 4> control_points(const Easing& easing) noexcept {
    switch (easing.kind) {
        case Easing::Kind::EaseIn: return {1.0f / 3.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
        case Easing::Kind::EaseOut: return {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f};
        case Easing::Kind::EaseInOut: return {1.0f / 3.0f, 0.0f, 2.0f / 3.0f, 1.0f};
        case Easing::Kind::Bezier: return easing.points;
        case Easing::Kind::Linear: break;
    }
    return {1.0f / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};
}

std::unexpected<ModelError> invalid(const char* text) { return std::unexpected(ModelError::invalid_parameter(text)); }

}  // namespace

float Easing::solve_bezier_x(float t, float x1, float x2) noexcept {
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    const BezierAxis x = BezierAxis::of(x1, x2);
    float s = t;
    for (int round = 0; round < 8; ++round) {
        const float residual = x.at(s) - t;
        if (std::fabs(residual) < 1e-7f && s >= 0.0f && s <= 1.0f) {
            return s;
        }
        if (round == 7) {
            break;
        }
        const float slope = x.slope(s);
        if (std::fabs(slope) < 1e-6f) {
            break;
        }
        s -= residual / slope;
        if (!(s >= 0.0f && s <= 1.0f)) {
            break;
        }
    }
    float lo = 0.0f;
    float hi = 1.0f;
    for (int round = 0; round < 32; ++round) {
        const float mid = (lo + hi) * 0.5f;
        const float value = x.at(mid);
        if (std::fabs(value - t) < 1e-7f) {
            return mid;
        }
        if (value < t) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) * 0.5f;
}

float Easing::apply(float t) const noexcept {
    switch (kind) {
        case Kind::Linear: return t;
        case Kind::EaseIn: return t * t;
        case Kind::EaseOut: return (2.0f - t) * t;
        case Kind::EaseInOut: return (3.0f - 2.0f * t) * t * t;
        case Kind::Bezier: break;
    }
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    const float s = solve_bezier_x(t, points[0], points[2]);
    return BezierAxis::of(points[1], points[3]).at(s);
}

std::expected<void, ModelError> Easing::validate() const {
    if (kind != Kind::Bezier) {
        return {};
    }
    for (const float p : points) {
        if (!std::isfinite(p)) {
            return invalid("bezier easing has non-finite control point");
        }
    }
    const auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    if (!unit(points[0]) || !unit(points[2])) {
        return invalid("bezier easing x control points must be in 0..=1");
    }
    return {};
}

float Easing::integral(float u) const noexcept {
    if (!(u > 0.0f)) {
        u = 0.0f;  // NaN counts as 0
    }
    if (u > 1.0f) {
        u = 1.0f;
    }
    switch (kind) {
        case Kind::Linear: return u * u / 2.0f;
        case Kind::EaseIn: return u * u * u / 3.0f;
        case Kind::EaseOut: return u * u - u * u * u / 3.0f;
        case Kind::EaseInOut: return u * u * u - u * u * u * u / 2.0f;
        case Kind::Bezier: break;
    }
    const float h = u / 32.0f;
    if (h == 0.0f) {
        return 0.0f;
    }
    float sum = apply(u);
    for (int i = 1; i < 32; ++i) {
        sum += (i % 2 == 1 ? 4.0f : 2.0f) * apply(static_cast<float>(i) * h);
    }
    return h * sum / 3.0f;
}

std::expected<Easing, ModelError> Easing::subsegment(float from, float to) const {
    if (!std::isfinite(from) || !std::isfinite(to) || from < 0.0f || from >= 1.0f || to < 0.0f || to > 1.0f ||
        from >= to) {
        return invalid("easing subsegment must satisfy 0 <= from < to <= 1");
    }
    if (from == 0.0f && to == 1.0f) {
        return *this;
    }
    if (kind == Kind::Linear) {
        return Easing::linear();
    }
    const auto [x1, y1, x2, y2] = control_points(*this);
    const Cubic curve{{{0.0f, 0.0f}, {x1, y1}, {x2, y2}, {1.0f, 1.0f}}};
    const float sa = solve_bezier_x(from, x1, x2);
    const float sb = solve_bezier_x(to, x1, x2);
    const Cubic right = split(curve, sa).second;
    float u = (sb - sa) / (1.0f - sa);
    if (!(u >= 0.0f)) {
        u = 0.0f;
    }
    if (u > 1.0f) {
        u = 1.0f;
    }
    const auto [q0, q1, q2, q3] = split(right, u).first;

    const float span = q3.x - q0.x;
    if (span <= kEpsilon) {
        return invalid("easing subsegment has no time span");
    }
    const float dy = q3.y - q0.y;
    if (std::fabs(dy) <= kEpsilon) {
        if (std::fabs(apply((from + to) * 0.5f) - q0.y) <= kEpsilon) {
            return Easing::linear();
        }
        return invalid("easing subsegment with equal endpoints is not representable");
    }
    const auto unit = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    return Easing::bezier(unit((q1.x - q0.x) / span), (q1.y - q0.y) / dy, unit((q2.x - q0.x) / span),
                          (q2.y - q0.y) / dy);
}

}  // namespace morvane::models
