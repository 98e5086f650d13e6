// Turns one text layer, a string and its style, into a straight-alpha bitmap for the compositor:
// layout and glyphs through the system's fonts, per-cluster sprites coloured with the fill, then
// the effects composed around them. Keeps the sprites and the finished bitmaps of recent layers.
#pragma once

#include "morvane/core/image.hpp"
#include "morvane/core/shared_image.hpp"
#include "morvane/text/text_effects.hpp"
#include "morvane/text/text_raster.hpp"
#include "morvane/text/text_style.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::text {

struct TextRendererOptions {
    // The largest bitmap side produced; a layer whose ink or finished canvas would be wider or
    // taller gives the empty image. The scene renderer passes the device's 2D texture limit,
    // since a larger bitmap could not be uploaded anyway. This bounds what a layer may take
    // (at most the square of this side) whatever its font size, spacing or effects. Fonts
    // larger than this side draw nothing. Taken as at most 65536.
    std::uint32_t max_bitmap_side = kDefaultMaxBitmapSide;
};

// What the renderer did, for callers that watch its caches.
struct TextRendererStats {
    std::uint64_t layouts = 0;       // texts laid out and rasterised (layout cache misses)
    std::uint64_t compositions = 0;  // bitmaps composed (bitmap cache misses)
};

// One per scene renderer; every call comes from the thread that owns it (the render thread).
class TextRenderer {
public:
    // Past this many entries a cache is emptied whole before the next one goes in.
    static constexpr std::size_t kCacheLimit = 64;

    TextRenderer();
    explicit TextRenderer(TextRendererOptions options);
    ~TextRenderer();
    TextRenderer(TextRenderer&&) noexcept;
    TextRenderer& operator=(TextRenderer&&) noexcept;

    // The finished image of a layer, 0 x 0 when nothing has ink. Never fails; equal inputs give
    // equal images. Its width and height are the layer's natural size.
    core::RgbaImage rasterize_cached(std::string_view text, const TextLayerStyle& style);

    // The same image, shared with the cache rather than copied. While the layer's inputs stay
    // the same and the entry is kept, every call returns the same image under the same key, so
    // the compositor keeps its texture.
    core::SharedImage rasterize_shared(std::string_view text, const TextLayerStyle& style);

    // The layer's sprites, from the layout cache when its text, font, size, spacing, colour and
    // alignment were laid out before.
    TextRaster rasterize_glyphs(std::string_view text, const TextLayerStyle& style);

    std::size_t layout_cache_size() const noexcept;
    std::size_t bitmap_cache_size() const noexcept;
    TextRendererStats stats() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The font families installed on the system (system-wide and the user's own), sorted byte-wise
// without duplicates; empty when there are no fonts. Runs on any thread with its own font
// database and touches no renderer.
std::vector<std::string> list_font_families();

}  // namespace morvane::text
