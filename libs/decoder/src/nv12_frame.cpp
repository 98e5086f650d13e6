#include "nv12_frame.hpp"

#include "morvane/decoder/platform_error.hpp"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstring>
#include <string>

namespace morvane::decoder {
namespace {

template <typename From, typename To>
struct Mapping {
    From from;
    To to;
};

// A missing (unspecified) value is the first value of its byte; a listed one maps through the
// table; anything else is `unknown`.
template <typename From, typename To, std::size_t N>
To map_value(From value, From unspecified, const Mapping<From, To> (&table)[N], To unknown) {
    if (value == unspecified) return To{};
    for (const auto& entry : table) {
        if (entry.from == value) return entry.to;
    }
    return unknown;
}

constexpr Mapping<AVColorTransferCharacteristic, TransferFunction> kTransfers[] = {
    {AVCOL_TRC_BT709, TransferFunction::Bt709},
    {AVCOL_TRC_IEC61966_2_1, TransferFunction::Srgb},
    {AVCOL_TRC_SMPTE2084, TransferFunction::Pq},
    {AVCOL_TRC_ARIB_STD_B67, TransferFunction::Hlg},
};

constexpr Mapping<AVColorSpace, YuvMatrix> kMatrices[] = {
    {AVCOL_SPC_BT709, YuvMatrix::Bt709},      {AVCOL_SPC_BT470BG, YuvMatrix::Bt601},
    {AVCOL_SPC_SMPTE170M, YuvMatrix::Bt601},  {AVCOL_SPC_BT2020_NCL, YuvMatrix::Bt2020},
    {AVCOL_SPC_BT2020_CL, YuvMatrix::Bt2020},
};

constexpr Mapping<AVColorPrimaries, ColorPrimaries> kPrimaries[] = {
    {AVCOL_PRI_BT709, ColorPrimaries::Bt709},     {AVCOL_PRI_SMPTE170M, ColorPrimaries::Smpte170m},
    {AVCOL_PRI_BT470BG, ColorPrimaries::Bt470bg}, {AVCOL_PRI_BT2020, ColorPrimaries::Bt2020},
    {AVCOL_PRI_SMPTE431, ColorPrimaries::DciP3},  {AVCOL_PRI_SMPTE432, ColorPrimaries::DciP3},
};

bool full_range_format(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P ||
           format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}

DecodeError cannot_produce_nv12() {
    return DecodeError::unsupported("the decoder cannot produce NV12 for this stream");
}

// Two copies straight from the planes of a picture that already is NV12.
std::expected<std::vector<Plane>, DecodeError> copy_nv12(const AVFrame* frame, std::uint64_t stride) {
    const auto width = static_cast<std::uint64_t>(frame->width);
    const auto height = static_cast<std::uint64_t>(frame->height);
    const std::uint64_t chroma_rows = height - height / 2;
    const std::uint64_t row_bytes[2] = {width, (width + 1) & ~std::uint64_t{1}};
    const std::uint64_t rows[2] = {height, chroma_rows};
    std::vector<Plane> planes(2);
    for (int p = 0; p < 2; ++p) {
        if (frame->data[p] == nullptr || frame->linesize[p] <= 0) {
            return std::unexpected(DecodeError::decode("2D buffer returned a null base or non-positive pitch"));
        }
        const auto pitch = static_cast<std::uint64_t>(frame->linesize[p]);
        if (pitch < row_bytes[p]) {
            return std::unexpected(DecodeError::decode("buffer too small for " + std::to_string(height) +
                                                       "-row biplanar frame: " + std::to_string(pitch * rows[p]) +
                                                       " < " + std::to_string(row_bytes[p] * rows[p]) + " bytes"));
        }
        planes[p] = Plane{std::vector<std::uint8_t>(stride * rows[p]), stride, rows[p]};
        for (std::uint64_t r = 0; r < rows[p]; ++r) {
            std::memcpy(planes[p].data.data() + r * stride, frame->data[p] + r * pitch, row_bytes[p]);
        }
    }
    return planes;
}

}  // namespace

Rotation rotation_from_degrees(std::int64_t degrees) noexcept {
    const std::int64_t turned = ((degrees % 360) + 360) % 360;
    switch (turned) {
        case 90: return Rotation::Deg90;
        case 180: return Rotation::Deg180;
        case 270: return Rotation::Deg270;
        default: return Rotation::Deg0;
    }
}

ColorInfo color_info(AVColorRange range, AVColorTransferCharacteristic transfer, AVColorSpace matrix,
                     AVColorPrimaries primaries, AVPixelFormat format) noexcept {
    return ColorInfo{
        range == AVCOL_RANGE_JPEG || full_range_format(format),
        map_value(transfer, AVCOL_TRC_UNSPECIFIED, kTransfers, TransferFunction::Unknown),
        map_value(matrix, AVCOL_SPC_UNSPECIFIED, kMatrices, YuvMatrix::Unknown),
        map_value(primaries, AVCOL_PRI_UNSPECIFIED, kPrimaries, ColorPrimaries::Unknown),
    };
}

Rotation stream_rotation(const AVStream* stream) noexcept {
    std::size_t size = 0;
    const std::uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < 9 * sizeof(std::int32_t)) {
        return Rotation::Deg0;
    }
    // The matrix gives the counter-clockwise turn that shows the picture upright; frames count
    // their rotation clockwise, so this is the one place the direction flips.
    const double degrees = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    if (!std::isfinite(degrees)) {
        return Rotation::Deg0;
    }
    return rotation_from_degrees(-std::llround(degrees));
}

VisibleRect visible_rect(const AVFrame* frame) noexcept {
    const auto width = static_cast<std::uint64_t>(frame->width);
    const auto height = static_cast<std::uint64_t>(frame->height);
    const std::uint64_t x = std::min<std::uint64_t>(frame->crop_left, width);
    const std::uint64_t y = std::min<std::uint64_t>(frame->crop_top, height);
    const std::uint64_t right = std::min<std::uint64_t>(frame->crop_right, width - x);
    const std::uint64_t bottom = std::min<std::uint64_t>(frame->crop_bottom, height - y);
    const std::uint64_t visible_width = width - x - right;
    const std::uint64_t visible_height = height - y - bottom;
    if (visible_width == 0 || visible_height == 0) {
        return {0, 0, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    }
    return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(visible_width),
            static_cast<std::uint32_t>(visible_height)};
}

std::uint64_t nv12_stride(std::uint32_t width) noexcept {
    // Rows aligned for the converter's vector code; the UV row of an odd width needs width + 1.
    return (std::uint64_t{width} + 15) & ~std::uint64_t{15};
}

std::expected<std::vector<Plane>, DecodeError> nv12_planes(const AVFrame* frame, SwsContext*& scaler) {
    if (frame->width <= 0 || frame->height <= 0) {
        return std::unexpected(DecodeError::decode("decoded picture has no size"));
    }
    const std::uint64_t stride = nv12_stride(static_cast<std::uint32_t>(frame->width));
    const auto format = static_cast<AVPixelFormat>(frame->format);
    if (format == AV_PIX_FMT_NV12) {
        return copy_nv12(frame, stride);
    }
    if (!sws_isSupportedInput(format)) {
        return std::unexpected(cannot_produce_nv12());
    }
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, format, frame->width, frame->height,
                                  AV_PIX_FMT_NV12, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
        return std::unexpected(cannot_produce_nv12());
    }
    // Keep the samples' range: the frame's colour description says which range they are in.
    const int full = (frame->color_range == AVCOL_RANGE_JPEG || full_range_format(format)) ? 1 : 0;
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(scaler, coefficients, full, coefficients, full, 0, 1 << 16, 1 << 16);

    const auto height = static_cast<std::uint64_t>(frame->height);
    const std::uint64_t chroma_rows = height - height / 2;
    std::vector<Plane> planes;
    planes.push_back(Plane{std::vector<std::uint8_t>(stride * height), stride, height});
    planes.push_back(Plane{std::vector<std::uint8_t>(stride * chroma_rows), stride, chroma_rows});
    std::uint8_t* targets[4] = {planes[0].data.data(), planes[1].data.data(), nullptr, nullptr};
    const int strides[4] = {static_cast<int>(stride), static_cast<int>(stride), 0, 0};
    const int written = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, targets, strides);
    if (written < 0) {
        return std::unexpected(DecodeError::decode(platform_error_text(written)));
    }
    return planes;
}

}  // namespace morvane::decoder
