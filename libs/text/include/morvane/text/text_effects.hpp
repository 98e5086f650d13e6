// The composition of a text layer: a canvas with a transparent border wide enough for every
// effect, on which the background bubble, the shadow, the stroke, the text and the underline are
// drawn in this order. Everything works on 8-bit masks on the canvas grid: the coverage mask (the
// silhouette of the glyphs and underline bars), the stroke mask (the coverage dilated by a disc)
// and a blurred copy of one of them for the shadow.
#pragma once

#include "morvane/core/image.hpp"
#include "morvane/text/text_raster.hpp"
#include "morvane/text/text_style.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane::text {

// The largest bitmap side the text renderer produces unless told otherwise: the common 2D texture
// limit of desktop GPUs, since a larger bitmap could not be uploaded anyway.
inline constexpr std::uint32_t kDefaultMaxBitmapSide = 16384;

// W x H bytes, row-major, 0 empty and 255 full.
struct Mask {
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    static Mask make(std::uint32_t width, std::uint32_t height) {
        return {std::vector<std::uint8_t>(std::size_t{width} * height, 0), width, height};
    }
    std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return data[std::size_t{y} * width + x]; }
    bool operator==(const Mask&) const = default;
};

// Half-open canvas pixel rectangle.
struct PixelRect {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;
    std::uint32_t y1 = 0;
    bool operator==(const PixelRect&) const = default;
};

enum class BlurDirection : std::uint8_t { Horizontal, Vertical };

// The transparent border around the ink box that every effect of the style needs.
std::uint32_t effect_pad(const TextLayerStyle& style) noexcept;

// The finished image of a raster with non-zero size. A canvas with a side above `max_side`
// gives the empty image, whatever the style asked for.
core::RgbaImage apply_text_effects(const TextRaster& raster, const TextLayerStyle& style,
                                   std::uint32_t max_side = kDefaultMaxBitmapSide);

// Blends `colour` through `mask` shifted by (dx, dy) onto the canvas (same size as the mask).
void paint_mask(core::RgbaImage& canvas, const Mask& mask, std::int32_t dx, std::int32_t dy, Rgba colour);

// One box blur of radius `radius` along every row or column, edges clamped; src and dst are
// W x H and distinct.
void box_blur_pass(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, std::uint32_t width,
                   std::uint32_t height, std::uint32_t radius, BlurDirection direction);

// Grey-scale dilation by a disc of radius s: each pixel takes the largest coverage within the
// disc around it.
Mask dilate_mask(const Mask& coverage, float s);

// One bar per visual line under its inked clusters; none when `underline` is off.
std::vector<PixelRect> underline_spans(std::span<const GlyphSprite> sprites, float font_size, bool underline,
                                       std::uint32_t pad, std::uint32_t width, std::uint32_t height);

}  // namespace morvane::text
