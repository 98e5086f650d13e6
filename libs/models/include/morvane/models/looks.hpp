// A clip's small look and audio-tagging values (mask, chroma key, stabilisation, filter, LUT,
// colour adjustments, crop, animations, audio role) with their validators, and the built-in
// catalogs of filter, animation and text effect presets.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "morvane/models/error.hpp"
#include "morvane/models/text_style.hpp"

namespace morvane::models {

using LookCheck = std::expected<void, ModelError>;

enum class MaskKind { Linear, Mirror, Circle, Rectangle, Heart, Star };

struct Mask {
    MaskKind kind = MaskKind::Linear;
    float feather = 0.0f;  // 0..=1
    bool invert = false;
    LookCheck validate() const;
    bool operator==(const Mask&) const = default;
};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

struct ChromaKey {
    Rgb rgb{};
    float strength = 0.0f;  // 0..=1
    float shadow = 0.0f;    // 0..=1
    LookCheck validate() const;
    bool operator==(const ChromaKey&) const = default;
};

enum class StabilizeLevel { Recommended, Smooth, MaxSmooth };

struct Filter {
    std::string id;  // a FilterPreset id
    float intensity = 0.8f;
    LookCheck validate() const;
    bool operator==(const Filter&) const = default;
};

struct Lut {
    std::string path;  // stored exactly as set
    float intensity = 0.8f;
    LookCheck validate() const;
    bool operator==(const Lut&) const = default;
};

struct ColorAdjustments {
    float brightness = 0.0f;
    float contrast = 0.0f;
    float saturation = 0.0f;
    float exposure = 0.0f;
    float temperature = 0.0f;
    LookCheck validate() const;
    bool operator==(const ColorAdjustments&) const = default;
};

struct CropRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;
    float h = 1.0f;
    LookCheck validate() const;
    bool operator==(const CropRect&) const = default;
};

enum class AudioRole { Music, Sfx, Voiceover, Extracted };

enum class AnimationSlot { In, Out, Combo };

struct AnimationRef {
    std::string id;  // an AnimationPreset id
    bool operator==(const AnimationRef&) const = default;
};

struct FilterPreset {
    std::string_view id;
    std::string_view label;
    static const FilterPreset* find(std::string_view id) noexcept;
    static std::span<const FilterPreset> catalog() noexcept;
};

struct AnimationPreset {
    std::string_view id;
    std::string_view label;
    AnimationSlot slot;
    bool text_only;
    static const AnimationPreset* find(std::string_view id) noexcept;
    static std::span<const AnimationPreset> catalog() noexcept;
};

struct TextEffectPreset {
    std::string_view id;
    std::string_view label;
    std::optional<TextShadow> shadow;
    std::optional<TextStroke> stroke;
    std::optional<TextBackground> background;

    static const TextEffectPreset* find(std::string_view id) noexcept;
    static std::span<const TextEffectPreset> catalog() noexcept;

    // When the style names a preset, its shadow, stroke and background become the preset's
    // (absent ones included); an unknown id fails and leaves the style unchanged.
    static LookCheck apply(TextStyle& style);
};

}  // namespace morvane::models
