#include "morvane/render/motion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace morvane::render {
namespace {

struct MotionStep {
    float dx = 0.0f;
    float dy = 0.0f;
    float scale = 1.0f;
    float rotation = 0.0f;
    float opacity = 1.0f;
};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double bounce(double u) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (u < 1.0 / d) return n * u * u;
    if (u < 2.0 / d) {
        const double x = u - 1.5 / d;
        return n * x * x + 0.75;
    }
    if (u < 2.5 / d) {
        const double x = u - 2.25 / d;
        return n * x * x + 0.9375;
    }
    const double x = u - 2.625 / d;
    return n * x * x + 0.984375;
}

MotionStep entrance(std::string_view id, double u) {
    const auto f = [](double v) { return static_cast<float>(v); };
    if (id == "fade_in") return {0, 0, 1, 0, f(u)};
    if (id == "slide_up") return {0, f(0.18 * (1 - u)), 1, 0, f(u)};
    if (id == "zoom_in") return {0, 0, f(0.25 + 0.75 * u), 0, f(u)};
    if (id == "spin_in") return {0, 0, f(0.5 + 0.5 * u), f(-360.0 * (1 - u)), f(u)};
    if (id == "bounce") return {0, f(0.18 * 0.35 * (1 - u)), f(bounce(u)), 0, f(u)};
    return {};
}

MotionStep exit(std::string_view id, double u) {
    const auto f = [](double v) { return static_cast<float>(v); };
    if (id == "fade_out") return {0, 0, 1, 0, f(1 - u)};
    if (id == "slide_down") return {0, f(0.18 * u), 1, 0, f(1 - u)};
    if (id == "drop") return {0, f(0.18 * 1.4 * u), f(1 - 0.35 * u), 0, f(1 - u)};
    if (id == "zoom_out") return {0, 0, f(1 - 0.75 * u), 0, f(1 - u)};
    if (id == "spin_out") return {0, 0, f(1 - 0.5 * u), f(360.0 * u), f(1 - u)};
    return {};
}

MotionStep combo(std::string_view id, double x, models::Rational rate) {
    double period = 9223372036854775808.0;  // 2^63: no cycle without a rate
    if (rate.num != 0) {
        const double rounded = std::round(static_cast<double>(rate.num) / static_cast<double>(rate.den));
        period = std::max(rounded, 1.0);
    }
    double phi = std::fmod(x, period) / period;
    phi -= std::floor(phi);
    const double v = std::sin(2.0 * std::numbers::pi * phi);
    const double s = std::sin(std::numbers::pi * phi);
    const auto f = [](double value) { return static_cast<float>(value); };
    MotionStep step;
    if (id == "pop") {
        step.scale = f(1 + 0.12 * std::max(s, 0.0));
    } else if (id == "rock") {
        step.rotation = f(6 * v);
    } else if (id == "wave") {
        step.dx = f(0.015 * v);
        step.rotation = f(10 * v);
    } else if (id == "pulse") {
        step.scale = f(1 + 0.08 * v);
    } else if (id == "swing") {
        step.rotation = f(12 * s);
    } else if (id == "flicker") {
        const double eighth = 8 * phi;
        step.opacity = eighth - std::floor(eighth) < 0.5 ? 1.0f : 0.35f;
    } else if (id == "breathe") {
        step.opacity = f(0.85 + 0.075 * (s + 1));
        step.scale = f(1 + 0.05 * v);
    } else if (id == "text_fade") {
        step.opacity = f(0.65 + 0.175 * (s + 1));
    } else if (id == "typewriter") {
        step.opacity = phi < 0.85 ? 1.0f : 0.2f;
    } else if (id == "text_slide") {
        step.dx = f(0.02 * v);
    } else if (id == "text_bounce") {
        step.dy = f(0.03 * std::abs(v));
        step.scale = f(1 + 0.04 * std::abs(v));
    }
    return step;
}

void apply(models::TransformSample& sample, const MotionStep& step) {
    sample.position_x += step.dx;
    sample.position_y += step.dy;
    sample.scale *= step.scale;
    sample.rotation += step.rotation;
    sample.opacity = std::clamp(sample.opacity * step.opacity, 0.0f, 1.0f);
}

struct PresetDeltas {
    std::string_view id;
    Grade deltas;
};

// brightness, contrast, saturation, exposure, temperature, tint
constexpr std::array<PresetDeltas, 10> kFilterPresets{{
    {"vivid", {0, 0.15f, 0.45f, 0, 0, 0}},
    {"warm", {0.05f, 0, 0, 0, 0.4f, 0}},
    {"cool", {0, 0, 0, 0, -0.4f, 0}},
    {"mono", {0, 0.1f, -1.0f, 0, 0, 0}},
    {"fade", {0.1f, -0.3f, -0.2f, 0, 0, 0}},
    {"chrome", {0.05f, 0.25f, 0.1f, 0, 0, 0}},
    {"noir", {-0.05f, 0.35f, -1.0f, 0, 0, 0}},
    {"sunset", {0, 0, 0.15f, 0, 0.5f, 0.1f}},
    {"forest", {0.03f, 0, 0.2f, 0, 0, -0.25f}},
    {"berry", {0, 0, 0.25f, 0, -0.1f, 0.35f}},
}};

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

float graded(float base, float intensity, float delta) {
    const float sum = std::clamp(finite_or_zero(base), -1.0f, 1.0f) + intensity * delta;
    return std::isfinite(sum) ? std::clamp(sum, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

models::TransformSample apply_clip_animations(const models::Clip& clip, models::TransformSample sample,
                                              std::int64_t local_tick, double local_time, models::Rational rate) {
    const std::int64_t n = std::max<std::int64_t>(clip.timeline.duration.value, 1);
    const double x = local_time;
    if (clip.animation_combo) {
        apply(sample, combo(clip.animation_combo->id, x, rate));
        return sample;
    }
    const std::int64_t d = models::frame_step_for_rate(n, rate.num, rate.den);
    if (clip.animation_in && local_tick < d) {
        const double p = clamp01(x / static_cast<double>(d));
        const double u = std::clamp(models::Easing::ease_out().apply(static_cast<float>(p)), 0.0f, 1.0f);
        apply(sample, entrance(clip.animation_in->id, u));
    }
    if (clip.animation_out && local_tick >= n - d) {
        const double p =
            clamp01((x - static_cast<double>(n - d)) / static_cast<double>(std::max<std::int64_t>(d - 1, 1)));
        const double u = std::clamp(models::Easing::ease_in().apply(static_cast<float>(p)), 0.0f, 1.0f);
        apply(sample, exit(clip.animation_out->id, u));
    }
    return sample;
}

std::optional<Grade> filter_preset_grade(std::string_view id) {
    for (const PresetDeltas& preset : kFilterPresets) {
        if (preset.id == id) return preset.deltas;
    }
    return std::nullopt;
}

std::optional<Grade> grade_from_look(const std::optional<models::Filter>& filter,
                                     const models::ColorAdjustments& adjust) {
    float intensity = 0.0f;
    Grade deltas{};
    if (filter) {
        intensity = std::isfinite(filter->intensity) ? std::clamp(filter->intensity, 0.0f, 1.0f) : 0.0f;
        deltas = filter_preset_grade(filter->id).value_or(Grade{});
    }
    const Grade grade{
        graded(adjust.brightness, intensity, deltas.brightness),   graded(adjust.contrast, intensity, deltas.contrast),
        graded(adjust.saturation, intensity, deltas.saturation),   graded(adjust.exposure, intensity, deltas.exposure),
        graded(adjust.temperature, intensity, deltas.temperature), graded(0.0f, intensity, deltas.tint),
    };
    const float values[] = {grade.brightness, grade.contrast,    grade.saturation,
                            grade.exposure,   grade.temperature, grade.tint};
    if (std::all_of(std::begin(values), std::end(values), [](float v) { return v == 0.0f; })) {
        return std::nullopt;
    }
    return grade;
}

}  // namespace morvane::render
