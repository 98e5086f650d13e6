// A straight-alpha colour as four bytes red, green, blue, alpha: the colour of the timeline model's
// values, of text and shape rasterisation and of the compositor's layers, and of one RgbaImage pixel.
#pragma once

#include <array>
#include <cstdint>

namespace morvane::core {

using Rgba = std::array<std::uint8_t, 4>;

// The colour as one word with red in the lowest byte and alpha in the highest.
constexpr std::uint32_t packed_rgba(Rgba colour) noexcept {
    return std::uint32_t{colour[0]} | (std::uint32_t{colour[1]} << 8) | (std::uint32_t{colour[2]} << 16) |
           (std::uint32_t{colour[3]} << 24);
}

constexpr Rgba rgba_from_packed(std::uint32_t word) noexcept {
    return Rgba{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

}  // namespace morvane::core
