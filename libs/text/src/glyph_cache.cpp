#include "glyph_cache.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane::text {

struct GlyphCache::Library {
    FT_Library handle = nullptr;
    Library() {
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
};

struct GlyphCache::Face {
    FT_Face handle = nullptr;
    std::int64_t size_26_6 = -1;  // the size last set on the face
    ~Face() {
        if (handle) FT_Done_Face(handle);
    }
};

namespace {

FT_Fixed to_fixed(double value) { return static_cast<FT_Fixed>(std::lround(value * 65536.0)); }

// The strike of a bitmap-only face (colour emoji) closest to the size asked for, preferring larger.
bool select_strike(FT_Face face, std::int64_t size_26_6) {
    if (face->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        const FT_Pos have = face->available_sizes[best].y_ppem;
        const FT_Pos next = face->available_sizes[i].y_ppem;
        const bool have_large = have >= size_26_6, next_large = next >= size_26_6;
        if ((next_large && (!have_large || next < have)) || (!have_large && !next_large && next > have)) best = i;
    }
    return FT_Select_Size(face, best) == 0;
}

GlyphImage coverage_image(const FT_Bitmap& bitmap) {
    GlyphImage image;
    image.width = bitmap.width;
    image.height = bitmap.rows;
    image.data.resize(std::size_t{image.width} * image.height);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint8_t* out = image.data.data() + std::size_t{y} * image.width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (unsigned x = 0; x < bitmap.width; ++x) out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        } else {
            std::memcpy(out, row, bitmap.width);
        }
    }
    return image;
}

// Colour glyphs come premultiplied BGRA at the strike's size; they are scaled by averaging to the
// size asked for and made straight RGBA.
GlyphImage colour_image(const FT_Bitmap& bitmap, double scale) {
    GlyphImage image;
    image.content = GlyphContent::Color;
    image.width = static_cast<std::uint32_t>(std::max(1.0, std::round(bitmap.width * scale)));
    image.height = static_cast<std::uint32_t>(std::max(1.0, std::round(bitmap.rows * scale)));
    image.data.resize(std::size_t{image.width} * image.height * 4);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto y0 = static_cast<unsigned>(y / scale);
        const auto y1 = std::clamp(static_cast<unsigned>(std::ceil((y + 1) / scale)), y0 + 1, bitmap.rows);
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const auto x0 = static_cast<unsigned>(x / scale);
            const auto x1 = std::clamp(static_cast<unsigned>(std::ceil((x + 1) / scale)), x0 + 1, bitmap.width);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            std::uint64_t count = 0;
            for (unsigned sy = y0; sy < y1 && sy < bitmap.rows; ++sy) {
                const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
                for (unsigned sx = x0; sx < x1 && sx < bitmap.width; ++sx, ++count) {
                    for (int c = 0; c < 4; ++c) sum[c] += row[sx * 4 + c];
                }
            }
            std::uint8_t* out = image.data.data() + (std::size_t{y} * image.width + x) * 4;
            if (count == 0) continue;
            const std::uint64_t a = sum[3] / count;
            if (a == 0) continue;
            // BGRA premultiplied to RGBA straight.
            for (int c = 0; c < 3; ++c)
                out[2 - c] =
                    static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (sum[c] * 255 + sum[3] / 2) / sum[3]));
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

}  // namespace

GlyphCache::GlyphCache(std::size_t byte_limit) : library_(std::make_unique<Library>()), byte_limit_(byte_limit) {}
GlyphCache::~GlyphCache() = default;

std::size_t GlyphCache::KeyHash::operator()(const GlyphKey& key) const noexcept {
    std::uint64_t h = key.face;
    h = h * 0x9E3779B97F4A7C15ull ^ key.glyph;
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(key.size_26_6);
    h = h * 0x9E3779B97F4A7C15ull ^ key.subpixel;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::uint32_t GlyphCache::face_slot(const FaceSource& source) {
    const auto [at, inserted] = slots_.try_emplace(source, static_cast<std::uint32_t>(sources_.size()));
    if (inserted) {
        sources_.push_back(source);
        faces_.emplace_back();
    }
    return at->second;
}

std::unique_ptr<GlyphCache::Face>& GlyphCache::open(std::uint32_t slot) {
    std::unique_ptr<Face>& face = faces_[slot];
    if (!face) {
        face = std::make_unique<Face>();
        if (library_->handle) {
            const FaceSource& source = sources_[slot];
            if (FT_New_Face(library_->handle, source.file.c_str(), source.index, &face->handle) != 0) {
                face->handle = nullptr;
            }
        }
    }
    return face;
}

const GlyphImage* GlyphCache::image(const GlyphKey& key) {
    if (const auto hit = images_.find(key); hit != images_.end()) return hit->second.get();
    std::unique_ptr<GlyphImage>& slot = images_[key];  // null stays cached: the glyph has no image

    Face& face = *open(key.face);
    if (!face.handle || key.size_26_6 <= 0) return nullptr;
    FT_Face ft = face.handle;
    if (face.size_26_6 != key.size_26_6) {
        const bool sized =
            FT_IS_SCALABLE(ft) ? FT_Set_Char_Size(ft, 0, key.size_26_6, 72, 72) == 0 : select_strike(ft, key.size_26_6);
        if (!sized) return nullptr;
        face.size_26_6 = key.size_26_6;
    }
    FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_COLOR;
    if (FT_IS_SCALABLE(ft) && !FT_HAS_COLOR(ft)) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(ft, key.glyph, flags) != 0) return nullptr;

    FT_GlyphSlot glyph = ft->glyph;
    const FaceSource& source = sources_[key.face];
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (source.embolden) FT_GlyphSlot_Embolden(glyph);
        if (source.matrix != std::array<double, 4>{1.0, 0.0, 0.0, 1.0}) {
            FT_Matrix matrix{to_fixed(source.matrix[0]), to_fixed(source.matrix[1]), to_fixed(source.matrix[2]),
                             to_fixed(source.matrix[3])};
            FT_Outline_Transform(&glyph->outline, &matrix);
        }
        FT_Outline_Translate(&glyph->outline, key.subpixel * (64 / kSubpixelBins), 0);
    }
    if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;

    const FT_Bitmap& bitmap = glyph->bitmap;
    GlyphImage image;  // stays without ink when the glyph draws nothing (a space)
    double scale = 1.0;
    if (bitmap.width != 0 && bitmap.rows != 0) {
        switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_GRAY:
            case FT_PIXEL_MODE_MONO: image = coverage_image(bitmap); break;
            case FT_PIXEL_MODE_BGRA:
                if (ft->size->metrics.y_ppem > 0)
                    scale = static_cast<double>(key.size_26_6) / 64.0 / ft->size->metrics.y_ppem;
                image = colour_image(bitmap, scale);
                break;
            default: return nullptr;
        }
    }
    image.left = static_cast<std::int32_t>(std::lround(glyph->bitmap_left * scale));
    image.top = static_cast<std::int32_t>(std::lround(glyph->bitmap_top * scale));
    bytes_ += image.data.size() + sizeof(GlyphImage);
    slot = std::make_unique<GlyphImage>(std::move(image));
    return slot.get();
}

void GlyphCache::trim() {
    if (bytes_ <= byte_limit_) return;
    images_.clear();
    bytes_ = 0;
}

}  // namespace morvane::text
