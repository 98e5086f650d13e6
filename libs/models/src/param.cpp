#include "morvane/models/param.hpp"

#include <algorithm>
#include <cmath>

#include "morvane/models/time.hpp"

namespace morvane::models {
namespace {

float blend(float a, float b, float w) noexcept { return a + (b - a) * w; }
Vec2 blend(Vec2 a, Vec2 b, float w) noexcept { return Vec2{blend(a.x, b.x, w), blend(a.y, b.y, w)}; }
Rgba blend(Rgba a, Rgba b, float w) noexcept { return lerp_rgba(a, b, w); }

template <class V>
const std::vector<Keyframe<V>>& no_keyframes() noexcept {
    static const std::vector<Keyframe<V>> empty;
    return empty;
}

template <class V>
auto first_at_or_after(std::vector<Keyframe<V>>& list, std::int64_t tick) {
    return std::lower_bound(list.begin(), list.end(), tick,
                            [](const Keyframe<V>& k, std::int64_t t) { return k.tick < t; });
}

}  // namespace

std::uint32_t lerp_rgba(std::uint32_t a, std::uint32_t b, float w) noexcept {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xffu);
        const float cb = static_cast<float>((b >> shift) & 0xffu);
        const float c = std::round(ca + (cb - ca) * w);  // halves away from zero
        const float clamped = std::isnan(c) ? 0.0f : std::clamp(c, 0.0f, 255.0f);
        out |= static_cast<std::uint32_t>(clamped) << shift;
    }
    return out;
}

template <class V>
const std::vector<Keyframe<V>>& Param<V>::keyframes() const noexcept {
    if (const Keyframed* k = as_keyframed()) {
        return k->keyframes;
    }
    return no_keyframes<V>();
}

template <class V>
V Param<V>::value_at(double t) const noexcept {
    if (const Constant* c = as_constant()) {
        return c->value;
    }
    const auto& list = std::get<Keyframed>(state).keyframes;
    if (list.empty()) {
        return V{};  // only a stored file can hold this; evaluation must not read past it
    }
    // A NaN time fails every comparison below, which would send the segment search past the end.
    if (std::isnan(t) || t <= static_cast<double>(list.front().tick)) {
        return list.front().value;
    }
    if (t >= static_cast<double>(list.back().tick)) {
        return list.back().value;
    }
    // The first keyframe after t; the one before it is `prev`. Both exist given the checks above.
    const auto next = std::upper_bound(list.begin(), list.end(), t, [](double time, const Keyframe<V>& k) {
        return time < static_cast<double>(k.tick);
    });
    const auto prev = next - 1;
    const double span = static_cast<double>(next->tick) - static_cast<double>(prev->tick);
    if (!(span > 0.0)) {
        return prev->value;  // an unsorted list read from a file
    }
    const auto u = static_cast<float>((t - static_cast<double>(prev->tick)) / span);
    return blend(prev->value, next->value, prev->easing.apply(u));
}

template <class V>
void Param<V>::set_constant(V value) {
    state = Constant{value};
}

template <class V>
void Param<V>::set_keyframe(std::int64_t tick, V value, Easing easing) {
    Keyframed* keyed = std::get_if<Keyframed>(&state);
    if (keyed == nullptr) {
        state = Keyframed{{Keyframe<V>{tick, value, easing}}};
        return;
    }
    auto& list = keyed->keyframes;
    const auto at = first_at_or_after(list, tick);
    if (at != list.end() && at->tick == tick) {
        at->value = value;
        at->easing = easing;
        return;
    }
    list.insert(at, Keyframe<V>{tick, value, easing});
}

template <class V>
bool Param<V>::remove_keyframe(std::int64_t tick) {
    Keyframed* keyed = std::get_if<Keyframed>(&state);
    if (keyed == nullptr) {
        return false;
    }
    auto& list = keyed->keyframes;
    const auto at = first_at_or_after(list, tick);
    if (at == list.end() || at->tick != tick) {
        return false;
    }
    if (list.size() == 1) {
        state = Constant{at->value};
        return true;
    }
    list.erase(at);
    return true;
}

template <class V>
std::expected<void, ModelError> Param<V>::shift_keyframes(std::int64_t delta) {
    Keyframed* keyed = std::get_if<Keyframed>(&state);
    if (keyed == nullptr) {
        return {};
    }
    std::vector<Keyframe<V>> shifted = keyed->keyframes;
    for (auto& k : shifted) {
        auto tick = checked_tick_add(k.tick, delta);
        if (!tick) {
            return std::unexpected(std::move(tick.error()));
        }
        k.tick = *tick;
    }
    keyed->keyframes = std::move(shifted);
    return {};
}

template <class V>
std::expected<void, ModelError> Param<V>::validate_keyframes() const {
    const Keyframed* keyed = as_keyframed();
    if (keyed == nullptr) {
        return {};
    }
    const auto& list = keyed->keyframes;
    if (list.empty()) {
        return std::unexpected(ModelError::invalid_parameter("keyframed param with no keyframes"));
    }
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i].tick <= list[i - 1].tick) {
            return std::unexpected(ModelError::invalid_parameter("keyframes must be strictly sorted by tick"));
        }
    }
    for (const auto& k : list) {
        if (auto valid = k.easing.validate(); !valid) {
            return valid;
        }
    }
    return {};
}

template struct Param<float>;
template struct Param<Vec2>;
template struct Param<Rgba>;

}  // namespace morvane::models
