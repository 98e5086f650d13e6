// A decoded video frame as the compositor reads it: borrowed planes in memory (NV12 or I420) or
// a GPU surface, plus the colour and geometry facts needed to draw it. The renderer builds one
// from the decoder's frame for the duration of a render call; nothing is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace morvane::compositor {

enum class PixelFormat { Nv12, P010, Yuv420p, Rgba8, Bgra8 };
enum class YuvMatrix { Bt709, Bt601, Bt2020, Unknown };
enum class SurfaceKind { CoreVideoPixelBuffer, AHardwareBuffer, D3D11Texture2D };

// The names used in error messages.
std::string_view pixel_format_name(PixelFormat format) noexcept;
std::string_view surface_kind_name(SurfaceKind kind) noexcept;

// One plane in memory: its bytes and the distance between row starts.
struct PlaneView {
    std::span<const std::uint8_t> data;
    std::uint64_t stride = 0;
};

// A decoded picture that stays on the GPU; the payload belongs to the decoder.
struct SurfaceView {
    SurfaceKind kind = SurfaceKind::D3D11Texture2D;
    const void* payload = nullptr;
};

struct VisibleRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct VideoFrameView {
    std::variant<std::span<const PlaneView>, SurfaceView> pixels;
    PixelFormat format = PixelFormat::Nv12;
    std::uint32_t coded_width = 0;   // the decoded picture in memory
    std::uint32_t coded_height = 0;
    VisibleRect visible;             // the part of the coded picture that is shown
    bool full_range = false;
    YuvMatrix matrix = YuvMatrix::Unknown;
    std::uint8_t rotation = 0;       // clockwise quarter turns, 0 to 3
};

}  // namespace morvane::compositor
