// Glyph images rasterised through FreeType, kept across layouts. Faces are opened from the font
// files the layout engine matched, one FreeType face per file and face index.
#pragma once

#include "morvane/text/glyph_image.hpp"

#include <cstddef>
#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace morvane::text {

// How a matched font is drawn: the file, and what fontconfig asks to be synthesised.
struct FaceSource {
    std::string file;
    int index = 0;
    bool embolden = false;
    // Transform for a synthesised slant, as the 2x2 matrix xx, xy, yx, yy; identity when none.
    std::array<double, 4> matrix{1.0, 0.0, 0.0, 1.0};

    auto operator<=>(const FaceSource&) const = default;
};

// Horizontal sub-pixel positions a glyph is drawn at, in quarters of a pixel.
inline constexpr int kSubpixelBins = 4;

struct GlyphKey {
    std::uint32_t face = 0;      // slot from GlyphCache::face_slot
    std::uint32_t glyph = 0;     // glyph index within the face
    std::int64_t size_26_6 = 0;  // pixel size in 1/64 pixel
    std::uint8_t subpixel = 0;   // 0 .. kSubpixelBins - 1

    bool operator==(const GlyphKey&) const = default;
};

class GlyphCache {
public:
    // Once the images held pass this many bytes the cache is emptied whole, at the start of the
    // next layout, so that text animated through many sizes does not grow it without end.
    static constexpr std::size_t kByteLimit = std::size_t{64} << 20;

    explicit GlyphCache(std::size_t byte_limit = kByteLimit);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // A stable slot for a face; the face file is opened on first use.
    std::uint32_t face_slot(const FaceSource& source);

    // The glyph's image, or nullptr when the face cannot draw it. The pointer stays valid until
    // the next trim().
    const GlyphImage* image(const GlyphKey& key);

    // Empties the cache when it holds more than its byte limit; call between layouts only.
    void trim();
    std::size_t bytes() const noexcept { return bytes_; }
    std::size_t size() const noexcept { return images_.size(); }

private:
    struct KeyHash {
        std::size_t operator()(const GlyphKey& key) const noexcept;
    };
    struct Face;

    std::unique_ptr<Face>& open(std::uint32_t slot);

    struct Library;
    std::unique_ptr<Library> library_;
    std::map<FaceSource, std::uint32_t> slots_;
    std::vector<FaceSource> sources_;
    std::vector<std::unique_ptr<Face>> faces_;                                   // by slot; null until opened
    std::unordered_map<GlyphKey, std::unique_ptr<GlyphImage>, KeyHash> images_;  // null: no image
    std::size_t byte_limit_;
    std::size_t bytes_ = 0;
};

}  // namespace morvane::text
