#include "sprites.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane::text {
namespace {

struct InkBox {
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t y0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t x1 = std::numeric_limits<std::int64_t>::min();
    std::int64_t y1 = std::numeric_limits<std::int64_t>::min();

    bool inked() const { return x0 < x1 && y0 < y1; }
    void add(const InkBox& other) {
        x0 = std::min(x0, other.x0);
        y0 = std::min(y0, other.y0);
        x1 = std::max(x1, other.x1);
        y1 = std::max(y1, other.y1);
    }
};

struct PlacedImage {
    const GlyphImage* image;
    std::int64_t x;  // image's top-left corner in layout pixels
    std::int64_t y;
};

struct Entry {
    std::uint64_t line;
    std::uint64_t start;
    std::uint64_t end;
    float first_x;
    float line_top;
    float baseline;
    InkBox box;
    std::vector<PlacedImage> images;
};

// The whole-pixel position of a glyph and the sub-pixel phase its image is drawn at.
std::pair<std::int64_t, std::uint8_t> physical_x(float x) {
    const double floor = std::floor(static_cast<double>(x));
    auto bin = static_cast<std::int64_t>(std::lround((x - floor) * kSubpixelBins));
    auto whole = static_cast<std::int64_t>(floor);
    if (bin == kSubpixelBins) ++whole, bin = 0;
    return {whole, static_cast<std::uint8_t>(bin)};
}

}  // namespace

std::optional<TextRaster> build_raster(const std::vector<LaidLine>& lines, GlyphCache& glyphs, Rgba fill,
                                       std::uint32_t max_side) {
    std::vector<Entry> entries;
    for (std::size_t line_no = 0; line_no < lines.size(); ++line_no) {
        const LaidLine& line = lines[line_no];
        for (const LaidGlyph& glyph : line.glyphs) {
            if (entries.empty() || entries.back().line != line_no || entries.back().start != glyph.start ||
                entries.back().end != glyph.end) {
                entries.push_back({line_no, glyph.start, glyph.end, glyph.x, line.top, line.baseline, {}, {}});
            }
            if (!glyph.key) continue;
            auto [x, subpixel] = physical_x(glyph.x);
            GlyphKey key = *glyph.key;
            key.subpixel = subpixel;
            const GlyphImage* image = glyphs.image(key);
            if (!image || !image->has_ink()) continue;
            const std::int64_t left = x + image->left;
            const std::int64_t top = std::llround(glyph.y) - image->top;
            entries.back().box.add({left, top, left + image->width, top + image->height});
            entries.back().images.push_back({image, left, top});
        }
    }

    InkBox ink;
    for (const Entry& entry : entries) {
        if (entry.box.inked()) ink.add(entry.box);
    }
    TextRaster raster;
    if (!ink.inked()) return raster;
    if (ink.x1 - ink.x0 > max_side || ink.y1 - ink.y0 > max_side) return std::nullopt;
    raster.width = static_cast<std::uint32_t>(ink.x1 - ink.x0);
    raster.height = static_cast<std::uint32_t>(ink.y1 - ink.y0);

    raster.sprites.reserve(entries.size());
    for (const Entry& entry : entries) {
        GlyphSprite sprite{.start = entry.start,
                           .end = entry.end,
                           .line = entry.line,
                           .baseline = entry.baseline - static_cast<float>(ink.y0)};
        if (entry.box.inked()) {
            const InkBox& box = entry.box;
            sprite.image = core::RgbaImage::make(static_cast<std::uint32_t>(box.x1 - box.x0),
                                                 static_cast<std::uint32_t>(box.y1 - box.y0));
            for (const PlacedImage& placed : entry.images) {
                draw_glyph(sprite.image, placed.x - box.x0, placed.y - box.y0, *placed.image, fill);
            }
            sprite.offset = {static_cast<float>(box.x0 - ink.x0), static_cast<float>(box.y0 - ink.y0)};
        } else {
            sprite.offset = {entry.first_x - static_cast<float>(ink.x0), entry.line_top - static_cast<float>(ink.y0)};
        }
        raster.sprites.push_back(std::move(sprite));
    }
    std::stable_sort(raster.sprites.begin(), raster.sprites.end(), [](const GlyphSprite& a, const GlyphSprite& b) {
        return a.line != b.line ? a.line < b.line : a.start < b.start;
    });
    return raster;
}

}  // namespace morvane::text
