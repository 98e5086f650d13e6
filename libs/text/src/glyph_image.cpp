#include "morvane/text/glyph_image.hpp"

#include <algorithm>
#include <cmath>

namespace morvane::text {
namespace {

std::uint8_t to_byte(float unit) {
    const float scaled = std::round(unit * 255.0f);  // halves away from zero
    if (!(scaled == scaled)) return 0;               // both alphas 0
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

}  // namespace

void blend_over(std::uint8_t* pixel, Rgba colour) noexcept {
    if (colour[3] == 255) {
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
