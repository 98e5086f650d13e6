#include "morvane/compositor/layer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "morvane/compositor/video_frame_view.hpp"

namespace morvane::compositor {

Star polygon(std::uint32_t sides, float rounding) {
    const std::uint32_t n = std::max(sides, 3u);
    // Inner vertices on the edge midpoints of the regular n-gon.
    const float inner = std::cos(std::numbers::pi_v<float> / static_cast<float>(n));
    return Star{n, inner, rounding};
}

std::string_view pixel_format_name(PixelFormat format) noexcept {
    switch (format) {
        case PixelFormat::Nv12: return "Nv12";
        case PixelFormat::P010: return "P010";
        case PixelFormat::Yuv420p: return "Yuv420p";
        case PixelFormat::Rgba8: return "Rgba8";
        case PixelFormat::Bgra8: return "Bgra8";
    }
    return "unknown";
}

std::string_view surface_kind_name(SurfaceKind kind) noexcept {
    switch (kind) {
        case SurfaceKind::CoreVideoPixelBuffer: return "CoreVideoPixelBuffer";
        case SurfaceKind::AHardwareBuffer: return "AHardwareBuffer";
        case SurfaceKind::D3D11Texture2D: return "D3D11Texture2D";
    }
    return "unknown";
}

}  // namespace morvane::compositor
