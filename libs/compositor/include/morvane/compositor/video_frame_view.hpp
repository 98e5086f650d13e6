// A decoded video frame as the compositor reads it: borrowed planes in memory (NV12 or I420) or
// a GPU surface, plus the colour and geometry facts needed to draw it. The renderer builds one
// from the decoder's frame for the duration of a render call; nothing is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "morvane/core/video_format.hpp"

namespace morvane::compositor {

using core::ClockwiseQuarterTurns;
using core::pixel_format_name;
using core::PixelFormat;
using core::surface_kind_name;
using core::SurfaceKind;
using core::VisibleRect;
using core::YuvMatrix;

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

struct VideoFrameView {
    std::variant<std::span<const PlaneView>, SurfaceView> pixels;
    PixelFormat format = PixelFormat::Nv12;
    std::uint32_t coded_width = 0;  // the decoded picture in memory
    std::uint32_t coded_height = 0;
    VisibleRect visible;  // the part of the coded picture that is shown
    bool full_range = false;
    YuvMatrix matrix = YuvMatrix::Unknown;
    ClockwiseQuarterTurns rotation = ClockwiseQuarterTurns::Deg0;
};

}  // namespace morvane::compositor
