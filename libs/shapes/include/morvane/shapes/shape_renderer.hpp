// Rasterises free-form path shapes into straight-alpha bitmaps for the compositor, keeping the
// finished bitmaps of the shapes it has drawn so that a shape that does not change between frames
// is drawn once.
#pragma once

#include "morvane/core/image.hpp"
#include "morvane/core/shared_image.hpp"
#include "morvane/shapes/shape_path.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace morvane::shapes {

struct ShapeRendererOptions {
    // The largest bitmap side drawn; a shape whose bitmap would be wider or taller yields the empty
    // image. The scene renderer passes the device's 2D texture limit, since a larger bitmap could
    // not be uploaded anyway; the default is the common limit of desktop GPUs. This bounds the
    // memory a shape may take (at most the square of this side, 4 bytes per pixel) whatever its
    // coordinates, scale or stroke width.
    std::uint32_t max_bitmap_side = 16384;
};

// One per scene renderer, used only by the thread that owns it.
class ShapeRenderer {
public:
    // Past this many cached bitmaps the cache is emptied whole before the next one goes in.
    static constexpr std::size_t kCacheLimit = 32;

    ShapeRenderer() = default;
    explicit ShapeRenderer(ShapeRendererOptions options) : options_(options) {}

    // Scale is applied to every coordinate and to the stroke width; a scale that is not finite
    // or not above 0 draws at scale 1 (but caches apart). Never fails: a path that cannot be
    // drawn (fewer than 2 points, a non-finite coordinate, nothing to paint, a bitmap beyond the
    // side limit) gives the 0 x 0 image.
    core::RgbaImage rasterize(const ShapePath& path, const ShapePaint& paint, float scale);

    // The same image, shared with the cache rather than copied. While the inputs stay the same
    // and the entry is kept, every call returns the same image under the same key, so the
    // compositor keeps its texture.
    core::SharedImage rasterize_shared(const ShapePath& path, const ShapePaint& paint, float scale);

    std::size_t cache_size() const noexcept { return cache_.size(); }
    // How many requests were rasterised rather than served from the cache.
    std::uint64_t draw_count() const noexcept { return draws_; }

private:
    ShapeRendererOptions options_;
    // Keyed by the exact bits of every input, so two requests share an entry only when nothing
    // about them differs (see shape_key in the source).
    std::unordered_map<std::string, core::SharedImage> cache_;
    std::uint64_t draws_ = 0;
};

}  // namespace morvane::shapes
