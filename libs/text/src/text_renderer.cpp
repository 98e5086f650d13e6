#include "morvane/text/text_renderer.hpp"

#include "cache_keys.hpp"
#include "glyph_cache.hpp"
#include "sprites.hpp"
#include "text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace morvane::text {
namespace {

constexpr float kSpacingLimit = 4096.0f;
// Sides the renderer accepts as a limit: beyond this the engine's coordinates would not hold
// a layout that fits.
constexpr std::uint32_t kLargestSideLimit = 1u << 16;

float at_least_one(float value) { return std::isnan(value) ? 1.0f : std::max(value, 1.0f); }

// The layout inputs after the clamps that keep every layout drawable; nullopt when the font
// alone is larger than the largest bitmap side.
std::optional<LayoutParams> layout_params(const TextLayerStyle& style, std::uint32_t max_side) {
    LayoutParams params;
    params.font_px = at_least_one(style.font_size);
    if (!(params.font_px <= static_cast<float>(max_side))) return std::nullopt;
    // A line height this large already puts a second line past the side limit; a single line
    // is cropped to its ink, so the clamp changes no image.
    const float tallest = 2.0f * static_cast<float>(max_side) + 8.0f * params.font_px;
    params.line_px = std::min(at_least_one(style.line_height), tallest);
    params.letter_spacing_px =
        std::isfinite(style.letter_spacing) ? std::clamp(style.letter_spacing, -kSpacingLimit, kSpacingLimit) : 0.0f;
    if (style.wrap_width && std::isfinite(*style.wrap_width)) {
        params.wrap_px = std::clamp(*style.wrap_width, 0.0f, kEngineRange / 2.0f);
    }
    params.family = style.family;
    params.bold = style.bold;
    params.italic = style.italic;
    params.align = style.align_h;
    return params;
}

template <typename Value>
using Cache = std::unordered_map<std::string, Value, SeededHash>;

// Empties the cache whole when it is full, then keeps a copy of the value.
template <typename Value>
void remember(Cache<Value>& cache, std::string key, const Value& value) {
    if (cache.size() >= TextRenderer::kCacheLimit) cache.clear();
    cache.insert_or_assign(std::move(key), value);
}

}  // namespace

struct TextRenderer::Impl {
    TextRendererOptions options;
    TextLayouter layouter;
    GlyphCache glyphs;
    Cache<TextRaster> layouts;
    Cache<core::SharedImage> bitmaps;
    TextRendererStats stats;

    explicit Impl(TextRendererOptions chosen) : options(chosen) {
        options.max_bitmap_side = std::min(options.max_bitmap_side, kLargestSideLimit);
    }

    TextRaster lay_out(std::string_view text, const TextLayerStyle& style) {
        const std::uint32_t max_side = options.max_bitmap_side;
        const std::optional<LayoutParams> params = layout_params(style, max_side);
        if (!params) return {};
        glyphs.trim();
        const std::optional<std::vector<LaidLine>> lines = layouter.layout(text, *params, glyphs, max_side);
        if (!lines) return {};
        return build_raster(*lines, glyphs, style.fill, max_side).value_or(TextRaster{});
    }
};

TextRenderer::TextRenderer() : TextRenderer(TextRendererOptions{}) {}
TextRenderer::TextRenderer(TextRendererOptions options) : impl_(std::make_unique<Impl>(options)) {}
TextRenderer::~TextRenderer() = default;
TextRenderer::TextRenderer(TextRenderer&&) noexcept = default;
TextRenderer& TextRenderer::operator=(TextRenderer&&) noexcept = default;

TextRaster TextRenderer::rasterize_glyphs(std::string_view text, const TextLayerStyle& style) {
    std::string key = layout_key(text, style);
    if (const auto hit = impl_->layouts.find(key); hit != impl_->layouts.end()) return hit->second;
    ++impl_->stats.layouts;
    TextRaster raster = impl_->lay_out(text, style);
    remember(impl_->layouts, std::move(key), raster);
    return raster;
}

core::RgbaImage TextRenderer::rasterize_cached(std::string_view text, const TextLayerStyle& style) {
    return rasterize_shared(text, style).pixels();
}

core::SharedImage TextRenderer::rasterize_shared(std::string_view text, const TextLayerStyle& style) {
    std::string key = bitmap_key(text, style);
    if (const auto hit = impl_->bitmaps.find(key); hit != impl_->bitmaps.end()) return hit->second;
    ++impl_->stats.compositions;
    core::RgbaImage image;
    {
        const TextRaster raster = rasterize_glyphs(text, style);
        if (raster.width != 0 && raster.height != 0) {
            image = apply_text_effects(raster, style, impl_->options.max_bitmap_side);
        }
    }
    core::SharedImage shared = core::SharedImage::make(std::move(image));
    remember(impl_->bitmaps, std::move(key), shared);
    return shared;
}

std::size_t TextRenderer::layout_cache_size() const noexcept { return impl_->layouts.size(); }
std::size_t TextRenderer::bitmap_cache_size() const noexcept { return impl_->bitmaps.size(); }
TextRendererStats TextRenderer::stats() const noexcept { return impl_->stats; }

}  // namespace morvane::text
