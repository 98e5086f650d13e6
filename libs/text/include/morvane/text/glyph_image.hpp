// One rasterised glyph as the font engine hands it over, and how its pixels are coloured into a
// cluster sprite. Shared by the renderer and the composition of the text effects.
#pragma once

#include "morvane/core/image.hpp"
#include "morvane/text/text_style.hpp"

#include <cstdint>
#include <vector>

namespace morvane::text {

enum class GlyphContent : std::uint8_t {
    Mask,          // 1 byte of coverage per pixel
    SubpixelMask,  // 4 bytes per pixel, the first three the coverage of each sub-pixel
    Color,         // 4 bytes per pixel, straight RGBA
};

struct GlyphImage {
    std::int32_t left = 0;  // from the pen position to the image's left edge
    std::int32_t top = 0;   // from the baseline up to the image's top edge
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    GlyphContent content = GlyphContent::Mask;
    std::vector<std::uint8_t> data;

    bool has_ink() const noexcept { return width != 0 && height != 0; }
};

// Source-over of a straight-alpha colour onto one straight-alpha pixel (4 bytes), in place.
void blend_over(std::uint8_t* pixel, Rgba colour) noexcept;

// Colours the glyph's pixels with `fill` (a colour glyph keeps its own R, G, B) and blends them
// into `sprite` with the image's top-left corner at (x, y); pixels outside the sprite are left out.
void draw_glyph(core::RgbaImage& sprite, std::int64_t x, std::int64_t y, const GlyphImage& glyph, Rgba fill);

}  // namespace morvane::text
