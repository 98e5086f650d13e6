#include "morvane/models/looks.hpp"

#include <array>
#include <cmath>

#include "morvane/core/unicode_space.hpp"
#include "morvane/models/number_format.hpp"

namespace morvane::models {
namespace {

LookCheck invalid(std::string text) { return std::unexpected(ModelError::invalid_parameter(std::move(text))); }

// "<name> = <value> out of range [lo, hi]" unless the value is finite and within the range.
LookCheck in_range(const char* name, float value, float lo, float hi) {
    if (std::isfinite(value) && value >= lo && value <= hi) {
        return {};
    }
    return invalid(std::string(name) + " = " + format_number(value) + " out of range [" + format_number(lo) + ", " +
                   format_number(hi) + "]");
}

LookCheck unit(const char* name, float value) { return in_range(name, value, 0.0f, 1.0f); }

constexpr std::array<FilterPreset, 10> kFilters{{
    {"vivid", "Vivid"},
    {"warm", "Warm"},
    {"cool", "Cool"},
    {"mono", "Mono"},
    {"fade", "Fade"},
    {"chrome", "Chrome"},
    {"noir", "Noir"},
    {"sunset", "Sunset"},
    {"forest", "Forest"},
    {"berry", "Berry"},
}};

using S = AnimationSlot;
constexpr std::array<AnimationPreset, 21> kAnimations{{
    {"fade_in", "Fade in", S::In, false},
    {"slide_up", "Slide up", S::In, false},
    {"zoom_in", "Zoom in", S::In, false},
    {"spin_in", "Spin in", S::In, false},
    {"bounce", "Bounce", S::In, false},
    {"fade_out", "Fade out", S::Out, false},
    {"slide_down", "Slide down", S::Out, false},
    {"zoom_out", "Zoom out", S::Out, false},
    {"spin_out", "Spin out", S::Out, false},
    {"drop", "Drop", S::Out, false},
    {"pulse", "Pulse", S::Combo, false},
    {"rock", "Rock", S::Combo, false},
    {"swing", "Swing", S::Combo, false},
    {"flicker", "Flicker", S::Combo, false},
    {"breathe", "Breathe", S::Combo, false},
    {"typewriter", "Typewriter", S::Combo, true},
    {"text_fade", "Fade", S::Combo, true},
    {"text_bounce", "Bounce", S::Combo, true},
    {"text_slide", "Slide", S::Combo, true},
    {"pop", "Pop", S::Combo, true},
    {"wave", "Wave", S::Combo, true},
}};

const std::array<TextEffectPreset, 6>& text_effects() {
    static const std::array<TextEffectPreset, 6> table{{
        {"neon", "Neon", TextShadow{{57, 255, 20, 200}, 0.35f, 0.0f}, TextStroke{{57, 255, 20, 255}, 4.0f}, {}},
        {"shadow", "Shadow", TextShadow{{0, 0, 0, 230}, 0.15f, 8.0f}, {}, {}},
        {"outline", "Outline", {}, TextStroke{{0, 0, 0, 255}, 8.0f}, {}},
        {"glow", "Glow", TextShadow{{255, 255, 255, 220}, 0.4f, 0.0f}, {}, {}},
        {"retro", "Retro", TextShadow{{120, 40, 160, 255}, 0.05f, 10.0f}, TextStroke{{255, 140, 60, 255}, 5.0f}, {}},
        {"chrome", "Chrome", TextShadow{{40, 60, 90, 200}, 0.2f, 6.0f}, TextStroke{{230, 230, 240, 255}, 3.0f}, {}},
    }};
    return table;
}

template <class Entry, class Table>
const Entry* find_in(const Table& table, std::string_view id) noexcept {
    for (const Entry& entry : table) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

LookCheck Mask::validate() const { return unit("mask feather", feather); }

LookCheck ChromaKey::validate() const {
    if (auto ok = unit("chroma strength", strength); !ok) {
        return ok;
    }
    return unit("chroma shadow", shadow);
}

LookCheck Filter::validate() const {
    if (FilterPreset::find(id) == nullptr) {
        return invalid("unknown filter '" + id + "'");
    }
    return unit("filter intensity", intensity);
}

LookCheck Lut::validate() const {
    if (core::is_blank(path)) {
        return invalid("empty LUT path");
    }
    return unit("LUT intensity", intensity);
}

LookCheck ColorAdjustments::validate() const {
    const std::pair<const char*, float> members[] = {
        {"brightness", brightness}, {"contrast", contrast},       {"saturation", saturation},
        {"exposure", exposure},     {"temperature", temperature},
    };
    for (const auto& [name, value] : members) {
        if (auto ok = in_range(name, value, -1.0f, 1.0f); !ok) {
            return ok;
        }
    }
    return {};
}

LookCheck CropRect::validate() const {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) {
        return invalid("crop: non-finite component");
    }
    if (w < 0.01f || h < 0.01f) {
        return invalid("crop: kept region must be at least " + format_number(0.01f) + " per axis");
    }
    if (x < 0.0f || y < 0.0f || x + w > 1.0f || y + h > 1.0f) {
        return invalid("crop: kept region must lie inside the frame");
    }
    return {};
}

const FilterPreset* FilterPreset::find(std::string_view id) noexcept { return find_in<FilterPreset>(kFilters, id); }
std::span<const FilterPreset> FilterPreset::catalog() noexcept { return kFilters; }

const AnimationPreset* AnimationPreset::find(std::string_view id) noexcept {
    return find_in<AnimationPreset>(kAnimations, id);
}
std::span<const AnimationPreset> AnimationPreset::catalog() noexcept { return kAnimations; }

const TextEffectPreset* TextEffectPreset::find(std::string_view id) noexcept {
    return find_in<TextEffectPreset>(text_effects(), id);
}
std::span<const TextEffectPreset> TextEffectPreset::catalog() noexcept { return text_effects(); }

LookCheck TextEffectPreset::apply(TextStyle& style) {
    if (!style.effect_preset) {
        return {};
    }
    const TextEffectPreset* preset = find(*style.effect_preset);
    if (preset == nullptr) {
        return invalid("unknown text effect '" + *style.effect_preset + "'");
    }
    style.shadow = preset->shadow;
    style.stroke = preset->stroke;
    style.background = preset->background;
    return {};
}

}  // namespace morvane::models
