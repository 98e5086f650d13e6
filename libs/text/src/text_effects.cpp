#include "morvane/text/text_effects.hpp"

#include "morvane/text/glyph_image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane::text {
namespace {

// Every size an effect takes from the style is bounded by this, so that no border, stroke radius
// or blur radius can grow without limit.
constexpr float kLimit = 4096.0f;
constexpr float kSqrt2 = 1.4142135f;

float clamp_or_zero(float value, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
}

// 0.18 em: the underline's share of the border and the background bubble's margin.
float underline_room(float font_size) { return clamp_or_zero(0.18f * font_size, 0.0f, kLimit); }

float stroke_radius(const TextLayerStyle& style) {
    return style.stroke ? clamp_or_zero(style.stroke->width, 0.0f, kLimit) : 0.0f;
}

float shadow_blur_radius(const TextShadow& shadow, float font_size) {
    return clamp_or_zero(shadow.blur, 0.0f, 1.0f) * clamp_or_zero(font_size, 0.0f, kLimit);
}

// The box blur radius of a blur b, or 0 when b is too small to blur at all.
std::uint32_t blur_passes_radius(float b) {
    if (!(b > 0.5f)) return 0;
    return static_cast<std::uint32_t>(std::max(1.0f, std::round(std::min(b, kLimit))));
}

float bubble_margin(float font_size) {
    const float product = 0.18f * font_size;
    return std::isfinite(product) ? std::max(2.0f, std::clamp(product, 0.0f, kLimit)) : 2.0f;
}

std::uint32_t saturating_side(std::uint32_t inner, std::uint32_t pad) {
    const std::uint64_t side = std::uint64_t{inner} + 2 * std::uint64_t{pad};
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(side, std::numeric_limits<std::uint32_t>::max()));
}

// Offsets far outside any canvas (or not numbers at all, from a raster made by hand) only need
// to stay outside it.
std::int64_t sprite_origin(float offset, std::uint32_t pad) {
    constexpr float kFar = 1e12f;
    const float bounded = offset == offset ? std::clamp(offset, -kFar, kFar) : -kFar;
    return static_cast<std::int64_t>(std::round(bounded)) + pad;
}

// Calls visit(x, y, pixel) for every pixel of every inked sprite that lands on the canvas.
template <typename Visit>
void for_each_sprite_pixel(const TextRaster& raster, std::uint32_t pad, std::uint32_t width, std::uint32_t height,
                           Visit&& visit) {
    for (const GlyphSprite& sprite : raster.sprites) {
        if (sprite.image.empty()) continue;
        const std::int64_t ox = sprite_origin(sprite.offset[0], pad);
        const std::int64_t oy = sprite_origin(sprite.offset[1], pad);
        for (std::uint32_t sy = 0; sy < sprite.image.height; ++sy) {
            const std::int64_t y = oy + sy;
            if (y < 0 || y >= height) continue;
            for (std::uint32_t sx = 0; sx < sprite.image.width; ++sx) {
                const std::int64_t x = ox + sx;
                if (x < 0 || x >= width) continue;
                const std::uint8_t* pixel = sprite.image.data.data() + (std::size_t{sy} * sprite.image.width + sx) * 4;
                visit(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), pixel);
            }
        }
    }
}

std::uint8_t* pixel_at(core::RgbaImage& canvas, std::uint32_t x, std::uint32_t y) {
    return canvas.data.data() + (std::size_t{y} * canvas.width + x) * 4;
}

void fill_rect(core::RgbaImage& canvas, const PixelRect& rect, Rgba colour) {
    for (std::uint32_t y = rect.y0; y < rect.y1; ++y) {
        for (std::uint32_t x = rect.x0; x < rect.x1; ++x) blend_over(pixel_at(canvas, x, y), colour);
    }
}

// A rounded rectangle around the ink box, anti-aliased through its signed distance.
void draw_background(core::RgbaImage& canvas, const TextBackground& background, float g, std::uint32_t pad,
                     std::uint32_t ink_width, std::uint32_t ink_height) {
    const float left = static_cast<float>(pad) - g;
    const float top = left;
    const float right = static_cast<float>(ink_width) + static_cast<float>(pad) + g;
    const float bottom = static_cast<float>(ink_height) + static_cast<float>(pad) + g;
    if (background.rgba[3] == 0 || !(right > left) || !(bottom > top)) return;

    const float k = clamp_or_zero(background.radius, 0.0f, 1.0f);
    const float r = std::min(right - left, bottom - top) * 0.5f * k;
    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
    const float hw = (right - left) / 2.0f, hh = (bottom - top) / 2.0f;
    const auto first = [](float edge) { return static_cast<std::uint32_t>(std::max(std::floor(edge), 0.0f)); };
    const auto last = [](float edge, std::uint32_t size) {
        return static_cast<std::uint32_t>(std::min<double>(std::ceil(edge), size));
    };
    const std::uint32_t y_end = last(bottom, canvas.height), x_end = last(right, canvas.width);
    for (std::uint32_t y = first(top); y < y_end; ++y) {
        for (std::uint32_t x = first(left); x < x_end; ++x) {
            const float qx = std::abs(static_cast<float>(x) + 0.5f - cx) - hw + r;
            const float qy = std::abs(static_cast<float>(y) + 0.5f - cy) - hh + r;
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            const float outside = std::sqrt(ox * ox + oy * oy);
            const float d = outside + std::min(std::max(qx, qy), 0.0f) - r;
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (!(coverage > 0.0f)) continue;
            const float a = std::min(std::round(coverage * background.rgba[3]), 255.0f);
            if (a > 0.0f) {
                blend_over(pixel_at(canvas, x, y),
                           {background.rgba[0], background.rgba[1], background.rgba[2], static_cast<std::uint8_t>(a)});
            }
        }
    }
}

Mask blurred(const Mask& source, std::uint32_t radius) {
    Mask copy = source;
    std::vector<std::uint8_t> scratch(copy.data.size());
    for (int round = 0; round < 2; ++round) {
        box_blur_pass(copy.data, scratch, copy.width, copy.height, radius, BlurDirection::Horizontal);
        box_blur_pass(scratch, copy.data, copy.width, copy.height, radius, BlurDirection::Vertical);
    }
    return copy;
}

}  // namespace

std::uint32_t effect_pad(const TextLayerStyle& style) noexcept {
    const float m = std::min(static_cast<float>(style.margin), kLimit);
    const float u = style.underline ? underline_room(style.font_size) : 0.0f;
    const float s = stroke_radius(style);
    float c = std::max(m, u);
    if (s > 0.0f) c = std::max(c, u + s + 1.0f);
    if (style.shadow) {
        const float b = shadow_blur_radius(*style.shadow, style.font_size);
        const float blur_allowance = 2.0f * static_cast<float>(blur_passes_radius(b));
        const float distance = style.shadow->distance;
        const float distance_allowance = std::isfinite(distance) ? std::min(std::abs(distance), kLimit) / kSqrt2 : 0.0f;
        c = std::max(c, u + s + blur_allowance + distance_allowance + 1.0f);
    }
    if (style.background) c = std::max(c, bubble_margin(style.font_size));
    return static_cast<std::uint32_t>(std::ceil(std::min(c, kLimit)));
}

void paint_mask(core::RgbaImage& canvas, const Mask& mask, std::int32_t dx, std::int32_t dy, Rgba colour) {
    if (colour[3] == 0 || canvas.width < 1 || canvas.height < 1) return;
    const std::int64_t width = canvas.width, height = canvas.height;
    // Only the canvas pixels whose source lies inside the mask.
    const std::int64_t x_begin = std::max<std::int64_t>(0, dx),
                       x_end = std::min<std::int64_t>(width, mask.width + std::int64_t{dx});
    const std::int64_t y_begin = std::max<std::int64_t>(0, dy),
                       y_end = std::min<std::int64_t>(height, mask.height + std::int64_t{dy});
    for (std::int64_t y = y_begin; y < y_end; ++y) {
        for (std::int64_t x = x_begin; x < x_end; ++x) {
            const std::uint32_t m = mask.at(static_cast<std::uint32_t>(x - dx), static_cast<std::uint32_t>(y - dy));
            const std::uint32_t e = m * colour[3];
            if (e < 128) continue;
            blend_over(pixel_at(canvas, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                       {colour[0], colour[1], colour[2], static_cast<std::uint8_t>((e + 127) / 255)});
        }
    }
}

void box_blur_pass(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, std::uint32_t width,
                   std::uint32_t height, std::uint32_t radius, BlurDirection direction) {
    if (width == 0 || height == 0) return;
    const std::uint32_t taps = 2 * radius + 1;
    const std::int64_t e = radius;
    if (direction == BlurDirection::Horizontal) {
        const std::int64_t n = width;
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* in = src.data() + std::size_t{y} * width;
            std::uint8_t* out = dst.data() + std::size_t{y} * width;
            const auto sample = [&](std::int64_t j) -> std::uint32_t {
                return in[std::clamp<std::int64_t>(j, 0, n - 1)];
            };
            std::uint32_t sum = 0;
            for (std::int64_t j = -e; j <= e; ++j) sum += sample(j);
            for (std::int64_t i = 0; i < n; ++i) {
                out[i] = static_cast<std::uint8_t>((sum + radius) / taps);
                sum += sample(i + e + 1);
                sum -= sample(i - e);
            }
        }
        return;
    }
    // Columns walk row by row, one running sum per column, so every read follows memory order.
    const std::int64_t n = height;
    const auto row = [&](std::int64_t j) {
        return src.data() + std::size_t(std::clamp<std::int64_t>(j, 0, n - 1)) * width;
    };
    std::vector<std::uint32_t> sums(width, 0);
    for (std::int64_t j = -e; j <= e; ++j) {
        const std::uint8_t* in = row(j);
        for (std::uint32_t x = 0; x < width; ++x) sums[x] += in[x];
    }
    for (std::int64_t i = 0; i < n; ++i) {
        std::uint8_t* out = dst.data() + static_cast<std::size_t>(i) * width;
        const std::uint8_t* entering = row(i + e + 1);
        const std::uint8_t* leaving = row(i - e);
        for (std::uint32_t x = 0; x < width; ++x) {
            out[x] = static_cast<std::uint8_t>((sums[x] + radius) / taps);
            sums[x] += entering[x];
            sums[x] -= leaving[x];
        }
    }
}

namespace {

// Sliding-window maximum over columns x - half .. x + half of one row, clipped to the row, with
// a queue of column indices whose values decrease from front to back.
void row_window_max(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width, std::int64_t half,
                    std::vector<std::uint32_t>& queue) {
    std::size_t head = 0, tail = 0;  // queue[head, tail)
    std::int64_t next = 0;           // next column to enter the window
    for (std::int64_t x = 0; x < width; ++x) {
        for (; next < width && next <= x + half; ++next) {
            while (tail > head && in[queue[tail - 1]] <= in[next]) --tail;
            queue[tail++] = static_cast<std::uint32_t>(next);
        }
        while (queue[head] < x - half) ++head;
        out[x] = in[queue[head]];
    }
}

}  // namespace

Mask dilate_mask(const Mask& coverage, float s) {
    Mask stroke = Mask::make(coverage.width, coverage.height);
    const std::uint32_t w = coverage.width, h = coverage.height;
    if (w == 0 || h == 0 || !(s > 0.0f)) return stroke;
    // Rows without any coverage stay empty whatever the window: most of the border is such.
    std::vector<bool> inked(h);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* in = coverage.data.data() + std::size_t{y} * w;
        inked[y] = std::any_of(in, in + w, [](std::uint8_t v) { return v != 0; });
    }
    const auto reach = static_cast<std::uint32_t>(std::ceil(s));
    std::vector<std::uint8_t> row_max(coverage.data.size());
    std::vector<std::uint32_t> queue(w);
    std::int64_t computed_half = -1;
    for (std::uint32_t dy = 0; dy <= reach; ++dy) {
        const float dy2 = static_cast<float>(dy) * static_cast<float>(dy);
        if (!(dy2 <= s * s)) break;
        const auto half = static_cast<std::int64_t>(std::floor(std::sqrt(s * s - dy2)));
        if (half != computed_half) {  // successive offsets often share a half width
            for (std::uint32_t y = 0; y < h; ++y) {
                if (!inked[y]) continue;
                row_window_max(coverage.data.data() + std::size_t{y} * w, row_max.data() + std::size_t{y} * w, w, half,
                               queue);
            }
            computed_half = half;
        }
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* out = stroke.data.data() + std::size_t{y} * w;
            const auto merge = [&](std::uint32_t from) {
                if (!inked[from]) return;
                const std::uint8_t* in = row_max.data() + std::size_t{from} * w;
                for (std::uint32_t x = 0; x < w; ++x) out[x] = std::max(out[x], in[x]);
            };
            if (std::uint64_t{y} + dy < h) merge(y + dy);
            if (dy > 0 && y >= dy) merge(y - dy);
        }
    }
    return stroke;
}

std::vector<PixelRect> underline_spans(std::span<const GlyphSprite> sprites, float font_size, bool underline,
                                       std::uint32_t pad, std::uint32_t width, std::uint32_t height) {
    if (!underline) return {};
    struct Span {
        std::uint64_t line;
        float left, right, baseline;
    };
    std::vector<Span> spans;
    for (const GlyphSprite& sprite : sprites) {
        if (sprite.image.width == 0) continue;
        const float left = sprite.offset[0];
        const float right = sprite.offset[0] + static_cast<float>(sprite.image.width);
        const auto open =
            std::find_if(spans.begin(), spans.end(), [&](const Span& s) { return s.line == sprite.line; });
        if (open == spans.end()) {
            spans.push_back({sprite.line, left, right, sprite.baseline});
        } else {
            open->left = std::min(open->left, left);
            open->right = std::max(open->right, right);
            open->baseline = std::max(open->baseline, sprite.baseline);
        }
    }
    const float offset = clamp_or_zero(0.08f * font_size, 0.0f, kLimit);
    const float thickness_product = 0.06f * font_size;
    const float thickness = std::isfinite(thickness_product)
                                ? std::max(1.0f, std::round(std::clamp(thickness_product, 0.0f, kLimit)))
                                : 1.0f;
    const float p = static_cast<float>(pad);
    const auto to_pixel = [](float value, std::uint32_t limit) {
        return value > 0.0f ? static_cast<std::uint32_t>(std::min<double>(value, limit)) : 0u;
    };
    std::vector<PixelRect> rects;
    for (const Span& span : spans) {
        const std::uint32_t x0 = to_pixel(std::floor(span.left + p), width);
        const std::uint32_t x1 = to_pixel(std::ceil(span.right + p), width);
        const std::uint32_t y0 = to_pixel(std::round(span.baseline + offset + p), height);
        const std::uint32_t y1 = to_pixel(static_cast<float>(y0) + thickness, height);
        if (x0 < x1 && y0 < y1) rects.push_back({x0, y0, x1, y1});
    }
    return rects;
}

core::RgbaImage apply_text_effects(const TextRaster& raster, const TextLayerStyle& style, std::uint32_t max_side) {
    const std::uint32_t pad = effect_pad(style);
    const std::uint32_t width = saturating_side(raster.width, pad);
    const std::uint32_t height = saturating_side(raster.height, pad);
    if (width > max_side || height > max_side) return {};

    core::RgbaImage canvas = core::RgbaImage::make(width, height);
    Mask coverage = Mask::make(width, height);
    for_each_sprite_pixel(raster, pad, width, height, [&](std::uint32_t x, std::uint32_t y, const std::uint8_t* pixel) {
        std::uint8_t& m = coverage.data[std::size_t{y} * width + x];
        m = std::max(m, pixel[3]);
    });
    const std::vector<PixelRect> bars =
        underline_spans(raster.sprites, style.font_size, style.underline, pad, width, height);
    for (const PixelRect& bar : bars) {
        for (std::uint32_t y = bar.y0; y < bar.y1; ++y) {
            std::fill_n(coverage.data.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * width + bar.x0),
                        bar.x1 - bar.x0, 255);
        }
    }

    if (style.background) {
        draw_background(canvas, *style.background, bubble_margin(style.font_size), pad, raster.width, raster.height);
    }
    const float s = stroke_radius(style);
    const bool stroked = s > 0.0f;
    const Mask stroke_mask = stroked ? dilate_mask(coverage, s) : Mask{};
    if (style.shadow) {
        const Mask& source = stroked ? stroke_mask : coverage;
        const std::uint32_t radius = blur_passes_radius(shadow_blur_radius(*style.shadow, style.font_size));
        const float distance = style.shadow->distance;
        const auto shift = static_cast<std::int32_t>(
            std::isfinite(distance) ? std::round(std::clamp(distance, -kLimit, kLimit) / kSqrt2) : 0.0f);
        paint_mask(canvas, radius > 0 ? blurred(source, radius) : source, shift, shift, style.shadow->rgba);
    }
    if (stroked) paint_mask(canvas, stroke_mask, 0, 0, style.stroke->rgba);

    for_each_sprite_pixel(raster, pad, width, height, [&](std::uint32_t x, std::uint32_t y, const std::uint8_t* pixel) {
        if (pixel[3] != 0) blend_over(pixel_at(canvas, x, y), {pixel[0], pixel[1], pixel[2], pixel[3]});
    });
    if (style.underline && style.fill[3] != 0) {
        for (const PixelRect& bar : bars) fill_rect(canvas, bar, style.fill);
    }
    return canvas;
}

}  // namespace morvane::text
