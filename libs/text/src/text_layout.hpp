// Shaping, font matching and fallback, wrapping, alignment and bidi of one text through the
// layout engine, flattened into lines of positioned glyphs with their cluster byte ranges.
#pragma once

#include "glyph_cache.hpp"
#include "morvane/text/text_style.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace morvane::text {

// Layout inputs after the renderer's clamps: every number finite and within the engine's range.
struct LayoutParams {
    FontFamily family;
    float font_px = 1.0f;
    float line_px = 1.0f;
    float letter_spacing_px = 0.0f;
    std::optional<float> wrap_px;
    bool bold = false;
    bool italic = false;
    TextAlignH align = TextAlignH::Left;
};

struct LaidGlyph {
    std::optional<GlyphKey> key;  // absent for glyphs nothing can draw (empty, unknown)
    float x = 0.0f;               // pen position in layout pixels
    float y = 0.0f;
    std::uint64_t start = 0;  // byte range of its cluster in the text
    std::uint64_t end = 0;
};

// One visual line.
struct LaidLine {
    float baseline = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    std::vector<LaidGlyph> glyphs;  // in visual order
};

class TextLayouter {
public:
    TextLayouter();  // a font map over the installed fonts and the system's locale
    ~TextLayouter();
    TextLayouter(const TextLayouter&) = delete;
    TextLayouter& operator=(const TextLayouter&) = delete;

    // The text's lines, or nullopt when its ink would not fit within `max_side` pixels each way
    // (nothing is rasterised then). Text that is not valid UTF-8 is laid out with U+FFFD in
    // place of each bad sequence.
    std::optional<std::vector<LaidLine>> layout(std::string_view text, const LayoutParams& params, GlyphCache& glyphs,
                                                std::uint32_t max_side);

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// The largest layout extent, in pixels, handed to the engine: its coordinates are 32-bit counts
// of 1/1024 pixel, so everything must stay well inside two million pixels.
inline constexpr float kEngineRange = 1 << 20;

}  // namespace morvane::text
