#include "morvane/text/glyph_image.hpp"

#include <algorithm>
#include <cmath>

namespace morvane::text {
namespace {

std::uint8_t to_byte(float unit) {
    const float scaled = unit * 255.0f;
    if (!(scaled >= 0.0f)) return 0;  // not a number when both alphas are 0
    if (scaled >= 255.0f) return 255;
    // Halves away from zero; exact, and without a library call in the innermost loop.
    const auto whole = static_cast<std::uint32_t>(scaled);
    return static_cast<std::uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

}  // namespace

void blend_over(std::uint8_t* pixel, Rgba colour) noexcept {
    // An opaque colour, or a visible one over a transparent pixel, is the result itself.
    if (colour[3] == 255 || (pixel[3] == 0 && colour[3] != 0)) {
        std::copy(colour.begin(), colour.end(), pixel);
        return;
    }
    const float sa = colour[3] / 255.0f;
    const float da = pixel[3] / 255.0f;
    const float out_alpha = sa + da * (1.0f - sa);
    std::uint8_t out[4];
    for (int c = 0; c < 3; ++c) {
        out[c] = to_byte((colour[c] / 255.0f * sa + pixel[c] / 255.0f * da * (1.0f - sa)) / out_alpha);
    }
    out[3] = to_byte(out_alpha);
    std::copy(out, out + 4, pixel);
}

void draw_glyph(core::RgbaImage& sprite, std::int64_t x, std::int64_t y, const GlyphImage& glyph, Rgba fill) {
    const std::size_t stride = glyph.content == GlyphContent::Mask ? 1 : 4;
    for (std::uint32_t gy = 0; gy < glyph.height; ++gy) {
        const std::int64_t sy = y + gy;
        if (sy < 0 || sy >= sprite.height) continue;
        for (std::uint32_t gx = 0; gx < glyph.width; ++gx) {
            const std::int64_t sx = x + gx;
            if (sx < 0 || sx >= sprite.width) continue;
            const std::uint8_t* src = glyph.data.data() + (std::size_t{gy} * glyph.width + gx) * stride;
            std::uint32_t coverage = 0;
            Rgba colour = fill;
            switch (glyph.content) {
                case GlyphContent::Mask: coverage = src[0]; break;
                case GlyphContent::SubpixelMask: coverage = (src[0] + src[1] + src[2]) / 3u; break;
                case GlyphContent::Color:
                    coverage = src[3];
                    colour = {src[0], src[1], src[2], 0};
                    break;
            }
            if (coverage == 0) continue;
            const std::uint32_t e = coverage * fill[3];
            if (e < 128) continue;
            colour[3] = static_cast<std::uint8_t>((e + 127) / 255);
            std::uint8_t* out = sprite.data.data() + (static_cast<std::size_t>(sy) * sprite.width + sx) * 4;
            blend_over(out, colour);  // an opaque colour is simply written
        }
    }
}

}  // namespace morvane::text
