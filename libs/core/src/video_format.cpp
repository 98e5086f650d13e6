#include "morvane/core/video_format.hpp"

namespace morvane::core {

std::string_view pixel_format_name(PixelFormat format) noexcept {
    switch (format) {
        case PixelFormat::Nv12: return "Nv12";
        case PixelFormat::P010: return "P010";
        case PixelFormat::Yuv420p: return "Yuv420p";
        case PixelFormat::Rgba8: return "Rgba8";
        case PixelFormat::Bgra8: return "Bgra8";
    }
    return "Unknown";
}

std::string_view surface_kind_name(SurfaceKind kind) noexcept {
    switch (kind) {
        case SurfaceKind::CoreVideoPixelBuffer: return "CoreVideoPixelBuffer";
        case SurfaceKind::AHardwareBuffer: return "AHardwareBuffer";
        case SurfaceKind::D3D11Texture2D: return "D3D11Texture2D";
    }
    return "Unknown";
}

}  // namespace morvane::core
