// A laid-out text as per-cluster sprites already coloured with the fill: what the layout cache
// keeps, so that a change of stroke, shadow, background or underline only repeats the composition.
#pragma once

#include "morvane/core/image.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace morvane::text {

struct GlyphSprite {
    core::RgbaImage image;    // cropped to the cluster's glyph images; 0 x 0 without ink
    std::uint64_t start = 0;  // byte range of the cluster in the whole text
    std::uint64_t end = 0;
    std::uint64_t line = 0;         // visual line, from 0 in layout order
    std::array<float, 2> offset{};  // image's top-left corner relative to the ink box's
    float baseline = 0.0f;          // the line's baseline relative to the ink box's top

    bool operator==(const GlyphSprite&) const = default;
};

// Sprites sorted by (line, start); width x height is the ink box, 0 x 0 when nothing has ink.
struct TextRaster {
    std::vector<GlyphSprite> sprites;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const TextRaster&) const = default;
};

}  // namespace morvane::text
