// Per-cluster sprites from laid-out lines: the glyphs of each cluster drawn together, coloured
// with the fill, cropped to their ink and placed relative to the text's ink box.
#pragma once

#include "glyph_cache.hpp"
#include "text_layout.hpp"
#include "morvane/text/text_raster.hpp"

#include <optional>
#include <vector>

namespace morvane::text {

// nullopt when the ink box would have a side above `max_side`.
std::optional<TextRaster> build_raster(const std::vector<LaidLine>& lines, GlyphCache& glyphs, Rgba fill,
                                       std::uint32_t max_side);

}  // namespace morvane::text
