// The facts about a decoded video picture that its producers (the decoders) and its consumers (the
// compositor, the encoder) must read the same way: pixel layout, surface kind, YUV matrix,
// display rotation and the visible rectangle.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvane::core {

enum class PixelFormat : std::uint8_t { Nv12 = 0, P010 = 1, Yuv420p = 2, Rgba8 = 3, Bgra8 = 4 };

// "Nv12", "P010", "Yuv420p", "Rgba8" or "Bgra8"; these names appear in messages.
std::string_view pixel_format_name(PixelFormat format) noexcept;

enum class SurfaceKind : std::uint8_t { CoreVideoPixelBuffer = 0, AHardwareBuffer = 1, D3D11Texture2D = 2 };

// "CoreVideoPixelBuffer", "AHardwareBuffer" or "D3D11Texture2D".
std::string_view surface_kind_name(SurfaceKind kind) noexcept;

// The value 3 is never produced; anything unlisted is Unknown, which converts as BT.709.
enum class YuvMatrix : std::uint8_t { Bt709 = 0, Bt601 = 1, Bt2020 = 2, Unknown = 4 };

// The turn, in clockwise quarter turns, that shows the picture upright.
enum class ClockwiseQuarterTurns : std::uint8_t { Deg0 = 0, Deg90 = 1, Deg180 = 2, Deg270 = 3 };

// The visible part of the coded picture.
struct VisibleRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const VisibleRect&) const = default;
};

}  // namespace morvane::core
