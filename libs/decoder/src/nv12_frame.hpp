// Turning the media library's decoded pictures into this library's frame description: NV12
// planes (8-bit always), the visible rectangle, colour and rotation.
#pragma once

#include "morvane/decoder/error.hpp"
#include "morvane/decoder/video_frame.hpp"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <expected>
#include <vector>

namespace morvane::decoder {

ColorInfo color_info(AVColorRange range, AVColorTransferCharacteristic transfer, AVColorSpace matrix,
                     AVColorPrimaries primaries, AVPixelFormat format) noexcept;

// From the stream's display matrix; none when it has no quarter turn.
Rotation stream_rotation(const AVStream* stream) noexcept;

// The part of the picture that the library's cropping left for us to apply; the whole frame
// when nothing remains.
VisibleRect visible_rect(const AVFrame* frame) noexcept;

// Row stride of both planes of a frame `width` pixels wide.
std::uint64_t nv12_stride(std::uint32_t width) noexcept;

// The Y and interleaved UV planes of the picture, converting any other format (4:2:2, 10-bit,
// planar 4:2:0, ...) with `scaler`, which is created or replaced as needed. Sample values and
// their range are kept as they are.
std::expected<std::vector<Plane>, DecodeError> nv12_planes(const AVFrame* frame, SwsContext*& scaler);

}  // namespace morvane::decoder
