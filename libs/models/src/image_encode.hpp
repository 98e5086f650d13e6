// Encoders for the built-in sticker pictures: PNG frames through libpng (an animation wraps
// libpng's frames in its own chunks), GIF through giflib.
#pragma once

#include <cstdint>
#include <vector>

namespace morvane::models::detail {

struct RgbaFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4, straight alpha
};

// One frame: a still PNG. Several: an animated PNG, looping forever, `delay_ms` per frame. Empty
// when a library fails (only when out of memory).
std::vector<std::uint8_t> encode_png(const std::vector<RgbaFrame>& frames, std::uint16_t delay_ms);

// Indexed frames over one palette (index 0 transparent), looping forever, `delay_ms` per frame.
// Empty when giflib fails.
struct IndexedFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> indices;
};
std::vector<std::uint8_t> encode_gif(const std::vector<IndexedFrame>& frames,
                                     const std::vector<std::uint8_t>& palette_rgb, std::uint16_t delay_ms);

}  // namespace morvane::models::detail
