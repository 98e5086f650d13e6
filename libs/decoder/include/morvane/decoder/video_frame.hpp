// One decoded video frame as the compositor, the frame pool and the encoder exchange it: NV12
// planes in memory or a shared GPU surface, with its time, visible rectangle, colour and rotation.
#pragma once

#include "morvane/decoder/rational_time.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

namespace morvane::decoder {

enum class PixelFormat : std::uint8_t { Nv12 = 0, P010 = 1, Yuv420p = 2, Rgba8 = 3, Bgra8 = 4 };

// "Nv12", "P010", "Yuv420p", "Rgba8" or "Bgra8".
std::string_view pixel_format_name(PixelFormat format) noexcept;

enum class SurfaceKind : std::uint8_t { CoreVideoPixelBuffer = 0, AHardwareBuffer = 1, D3D11Texture2D = 2 };

enum class TransferFunction : std::uint8_t { Bt709 = 0, Srgb = 1, Pq = 2, Hlg = 3, Unknown = 4 };
enum class YuvMatrix : std::uint8_t { Bt709 = 0, Bt601 = 1, Bt2020 = 2, Unknown = 4 };
enum class ColorPrimaries : std::uint8_t { Bt709 = 0, Smpte170m = 1, Bt470bg = 2, Bt2020 = 3, DciP3 = 4, Unknown = 5 };

// A missing description gives the value 0 of each field; a present but unlisted one "Unknown".
struct ColorInfo {
    bool full_range = false;
    TransferFunction transfer = TransferFunction::Bt709;
    YuvMatrix matrix = YuvMatrix::Bt709;
    ColorPrimaries primaries = ColorPrimaries::Bt709;

    bool operator==(const ColorInfo&) const = default;
};

// The counter-clockwise quarter turn to apply for display (the container's display matrix).
enum class Rotation : std::uint8_t { Deg0 = 0, Deg90 = 1, Deg180 = 2, Deg270 = 3 };

// Degrees taken modulo 360; anything but an exact quarter turn is no rotation.
Rotation rotation_from_degrees(std::int64_t degrees) noexcept;

struct VisibleRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const VisibleRect&) const = default;
};

struct Plane {
    std::vector<std::uint8_t> data;
    std::uint64_t stride = 0;  // bytes per row
    std::uint64_t rows = 0;
};

// The payload of a shared NV12 surface. Ids are process-wide and never reused, so a consumer
// may cache what it opened by id.
struct SharedSurfaceDesc {
    std::uint64_t texture_handle = 0;
    std::uint64_t texture_id = 0;
    std::uint64_t fence_handle = 0;
    std::uint64_t fence_id = 0;
    std::uint64_t fence_value = 0;  // the fence reaches it once the copy into the texture is done
};

struct GpuSurface {
    const SharedSurfaceDesc* payload = nullptr;  // lives inside `owner`
    std::shared_ptr<const void> owner;           // its destruction releases the surface
    SurfaceKind kind = SurfaceKind::D3D11Texture2D;
};

using FramePixels = std::variant<std::vector<Plane>, GpuSurface>;

struct VideoFrame {
    FramePixels pixels;
    RationalTime timestamp;  // presentation time, 100-ns units
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    VisibleRect crop;
    ColorInfo color;
    Rotation rotation = Rotation::Deg0;
    PixelFormat format = PixelFormat::Nv12;
};

}  // namespace morvane::decoder
