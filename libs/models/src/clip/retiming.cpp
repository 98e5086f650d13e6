#include "morvane/models/retiming.hpp"

#include <algorithm>
#include <cmath>

#include "morvane/models/number_format.hpp"
#include "../tick_math.hpp"

namespace morvane::models {
namespace {

using Keyframes = std::vector<Keyframe<float>>;

std::unexpected<ModelError> invalid(std::string text) {
    return std::unexpected(ModelError::invalid_parameter(std::move(text)));
}

struct Preset {
    std::string_view name;
    std::initializer_list<Keyframe<float>> keys;
};

Keyframes preset_keys(std::string_view name) {
    const Easing lin = Easing::linear();
    const Easing io = Easing::ease_in_out();
    const Preset presets[] = {
        {"hero", {{0, 1.5f, io}, {500, 0.3f, io}, {1000, 1.5f, lin}}},
        {"bullet", {{0, 3.0f, io}, {400, 0.25f, io}, {600, 0.25f, io}, {1000, 3.0f, lin}}},
        {"montage", {{0, 2.0f, io}, {500, 0.5f, io}, {1000, 2.0f, lin}}},
        {"ramp_up", {{0, 0.4f, Easing::ease_in()}, {1000, 2.5f, lin}}},
        {"ramp_down", {{0, 2.5f, Easing::ease_out()}, {1000, 0.4f, lin}}},
        {"jump_cut", {{0, 1.0f, lin}, {250, 3.0f, lin}, {500, 1.0f, lin}, {750, 3.0f, lin}, {1000, 1.0f, lin}}},
        {"flash_in", {{0, 3.0f, Easing::ease_out()}, {300, 1.0f, lin}, {1000, 1.0f, lin}}},
        {"flash_out", {{0, 1.0f, lin}, {700, 1.0f, Easing::ease_in()}, {1000, 3.0f, lin}}},
    };
    for (const Preset& preset : presets) {
        if (preset.name == name) {
            return Keyframes(preset.keys);
        }
    }
    return {};
}

bool speed_value_ok(float v) { return std::isfinite(v) && v >= kMinSpeedMultiplier && v <= kMaxSpeedMultiplier; }

std::unexpected<ModelError> speed_value_error(float v) {
    return invalid("speed ramp value " + format_number(v) + " must be within " + format_number(kMinSpeedMultiplier) +
                   "..=" + format_number(kMaxSpeedMultiplier));
}

double clamp_unit(double v) { return std::clamp(v, 0.0, 1.0); }

// The easing of the cut segment that starts at cut point `at`, where `next` is the following
// cut point.
std::expected<Easing, ModelError> cut_easing(const Keyframes& keys, double at, double next) {
    if (at < static_cast<double>(keys.front().tick) || at >= static_cast<double>(keys.back().tick)) {
        return Easing::linear();
    }
    const auto after = std::upper_bound(keys.begin(), keys.end(), at, [](double p, const Keyframe<float>& k) {
        return p < static_cast<double>(k.tick);
    });
    const auto k = after - 1;  // `at` >= the first tick, so `after` is past the first keyframe
    if (k->value == after->value) {
        return Easing::linear();
    }
    const double from = static_cast<double>(k->tick);
    const double to = static_cast<double>(after->tick);
    if (next > to + 2.220446049250313e-16) {
        return invalid("speed-ramp split crossed an untracked keyframe");
    }
    const auto s0 = static_cast<float>(clamp_unit((at - from) / (to - from)));
    const auto s1 = static_cast<float>(clamp_unit((next - from) / (to - from)));
    return k->easing.subsegment(s0, s1);
}

}  // namespace

std::optional<std::vector<Keyframe<float>>> SpeedRamp::preset(std::string_view name) {
    Keyframes keys = preset_keys(name);
    if (keys.empty()) {
        return std::nullopt;
    }
    return keys;
}

std::expected<void, ModelError> SpeedCurve::validate(const ScalarParam& curve) {
    if (auto ok = curve.validate_keyframes(); !ok) {
        return ok;
    }
    if (const auto* constant = curve.as_constant()) {
        if (!speed_value_ok(constant->value)) {
            return speed_value_error(constant->value);
        }
        return {};
    }
    for (const auto& k : curve.keyframes()) {
        if (k.tick < 0 || k.tick > kSpeedCurveTicks) {
            return invalid("speed ramp keyframe tick " + std::to_string(k.tick) +
                           " is outside 0..=" + std::to_string(kSpeedCurveTicks));
        }
    }
    for (const auto& k : curve.keyframes()) {
        if (!speed_value_ok(k.value)) {
            return speed_value_error(k.value);
        }
    }
    return {};
}

double SpeedCurve::integrate(const ScalarParam& curve, double x) noexcept {
    const double a = std::isnan(x) ? 0.0 : clamp_unit(x);
    if (const auto* constant = curve.as_constant()) {
        return a * static_cast<double>(constant->value);
    }
    const auto& keys = curve.keyframes();
    if (keys.empty()) {
        return 0.0;  // only a file can hold this; nothing plays
    }
    const auto p = [&](std::size_t k) { return static_cast<double>(keys[k].tick) / 1000.0; };
    const auto v = [&](std::size_t k) { return static_cast<double>(keys[k].value); };
    double area = std::min(a, p(0)) * v(0);
    if (a <= p(0)) {
        return area;
    }
    for (std::size_t k = 1; k < keys.size(); ++k) {
        const double span = p(k) - p(k - 1);
        if (span > 0.0) {
            const auto u = static_cast<float>((std::min(a, p(k)) - p(k - 1)) / span);
            const double eased = static_cast<double>(keys[k - 1].easing.integral(u));
            area += span * (static_cast<double>(u) * v(k - 1) + (v(k) - v(k - 1)) * eased);
        }
        if (a <= p(k)) {
            return area;
        }
    }
    return area + (a - p(keys.size() - 1)) * v(keys.size() - 1);
}

namespace retiming {

std::expected<std::pair<ScalarParam, ScalarParam>, ModelError> split_speed_ramp(const ScalarParam& curve, double x) {
    if (!std::isfinite(x) || !(x > 0.0) || !(x < 1.0)) {
        return invalid("speed-ramp split must lie strictly inside the clip");
    }
    if (curve.is_constant()) {
        return std::pair{curve, curve};
    }
    auto left = split_speed_curve(curve, 0.0, x);
    if (!left) {
        return std::unexpected(left.error());
    }
    auto right = split_speed_curve(curve, x, 1.0);
    if (!right) {
        return std::unexpected(right.error());
    }
    return std::pair{std::move(*left), std::move(*right)};
}

std::expected<ScalarParam, ModelError> split_speed_curve(const ScalarParam& curve, double a, double b) {
    if (curve.is_constant()) {
        return curve;
    }
    const Keyframes& keys = curve.keyframes();
    if (keys.empty()) {
        return invalid("keyframed param with no keyframes");
    }
    if (!(a >= 0.0 && a < b && b <= 1.0)) {
        return invalid("speed-ramp split must lie strictly inside the clip");
    }
    const double from = 1000.0 * a;
    const double to = 1000.0 * b;
    std::vector<double> cuts{from};
    for (const auto& k : keys) {
        const auto tick = static_cast<double>(k.tick);
        if (from < tick && tick < to) {
            cuts.push_back(tick);
        }
    }
    cuts.push_back(to);

    Keyframes out;
    out.reserve(cuts.size());
    for (std::size_t j = 0; j < cuts.size(); ++j) {
        const bool last = j + 1 == cuts.size();
        const std::int64_t tick =
            j == 0 ? 0 : (last ? kSpeedCurveTicks : round_to_tick((cuts[j] - from) / (to - from) * 1000.0));
        if (!out.empty() && out.back().tick >= tick) {
            return invalid("speed-ramp keyframe is too close to the split boundary");
        }
        Easing easing = Easing::linear();
        if (!last) {
            auto cut = cut_easing(keys, cuts[j], cuts[j + 1]);
            if (!cut) {
                return std::unexpected(cut.error());
            }
            easing = *cut;
        }
        out.push_back({tick, curve.value_at_f32(cuts[j]), easing});
    }
    ScalarParam result = ScalarParam::keyframed(std::move(out));
    if (auto ok = SpeedCurve::validate(result); !ok) {
        return std::unexpected(ok.error());
    }
    return result;
}

}  // namespace retiming

}  // namespace morvane::models
