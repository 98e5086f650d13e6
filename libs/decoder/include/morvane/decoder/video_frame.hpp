// One decoded video frame as the compositor, the frame pool and the encoder exchange it: NV12
// planes in memory or a shared GPU surface, with its time, visible rectangle, colour and rotation.
#pragma once

#include "morvane/core/video_format.hpp"
#include "morvane/decoder/rational_time.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

namespace morvane::decoder {

using core::pixel_format_name;
using core::PixelFormat;
using core::SurfaceKind;
using core::VisibleRect;
using core::YuvMatrix;

enum class TransferFunction : std::uint8_t { Bt709 = 0, Srgb = 1, Pq = 2, Hlg = 3, Unknown = 4 };
enum class ColorPrimaries : std::uint8_t { Bt709 = 0, Smpte170m = 1, Bt470bg = 2, Bt2020 = 3, DciP3 = 4, Unknown = 5 };

// A missing description gives the value 0 of each field; a present but unlisted one "Unknown".
struct ColorInfo {
    bool full_range = false;
    TransferFunction transfer = TransferFunction::Bt709;
    YuvMatrix matrix = YuvMatrix::Bt709;
    ColorPrimaries primaries = ColorPrimaries::Bt709;

    bool operator==(const ColorInfo&) const = default;
};

// The display rotation, counted clockwise as the compositor turns it.
using Rotation = core::ClockwiseQuarterTurns;

// Clockwise degrees taken modulo 360; anything but an exact quarter turn is no rotation.
Rotation rotation_from_degrees(std::int64_t degrees) noexcept;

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
