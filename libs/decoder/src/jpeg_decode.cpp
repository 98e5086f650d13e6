#include "jpeg_decode.hpp"

#include <turbojpeg.h>

#include <fmt/format.h>

#include <memory>

namespace morvane::decoder::detail {
namespace {

struct HandleCloser {
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct Header {
    int width = 0;
    int height = 0;
    int colorspace = 0;
};

std::string error_text(const Handle& handle) { return tjGetErrorStr2(handle.get()); }

std::expected<Header, DecodeError> read_header(const Handle& handle, std::span<const std::uint8_t> bytes,
                                               const std::string& label) {
    if (!handle) {
        return std::unexpected(DecodeError::open(label + ": " + tjGetErrorStr2(nullptr)));
    }
    Header h;
    int subsampling = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &h.width, &h.height, &subsampling,
                            &h.colorspace) != 0) {
        return std::unexpected(DecodeError::open(label + ": " + error_text(handle)));
    }
    if (h.width <= 0 || h.height <= 0) {
        return std::unexpected(DecodeError::open(label + ": no dimensions"));
    }
    if (std::uint64_t(h.width) * std::uint64_t(h.height) > jpeg_pixel_cap) {
        return std::unexpected(DecodeError::decode(
            fmt::format("{}: jpeg is {}x{}, larger than the 64-megapixel cap", label, h.width, h.height)));
    }
    return h;
}

const char* colorspace_name(int colorspace) {
    switch (colorspace) {
        case TJCS_RGB: return "RGB";
        case TJCS_YCbCr: return "YCbCr";
        case TJCS_GRAY: return "Luma";
        // libjpeg hands YCCK out as CMYK: that is the colour space the pixels would decode to.
        case TJCS_CMYK:
        case TJCS_YCCK: return "CMYK";
        default: return "unknown";
    }
}

}  // namespace

std::expected<StillSize, DecodeError> read_jpeg_size(std::span<const std::uint8_t> bytes, const std::string& label) {
    const Handle handle(tjInitDecompress());
    auto header = read_header(handle, bytes, label);
    if (!header) {
        return std::unexpected(header.error());
    }
    return StillSize{std::uint32_t(header->width), std::uint32_t(header->height)};
}

std::expected<core::RgbaImage, DecodeError> decode_jpeg(std::span<const std::uint8_t> bytes, const std::string& label) {
    const Handle handle(tjInitDecompress());
    auto header = read_header(handle, bytes, label);
    if (!header) {
        // Past the signature, a header the decoder cannot read is a decoding failure of the still.
        if (header.error().kind() == DecodeError::Kind::Open) {
            return std::unexpected(DecodeError::decode(header.error().detail()));
        }
        return std::unexpected(header.error());
    }
    if (header->colorspace != TJCS_RGB && header->colorspace != TJCS_YCbCr && header->colorspace != TJCS_GRAY) {
        return std::unexpected(DecodeError::unsupported(label + ": jpeg decoded to unsupported colorspace " +
                                                        colorspace_name(header->colorspace)));
    }
    auto image = core::RgbaImage::make(std::uint32_t(header->width), std::uint32_t(header->height));
    if (tjDecompress2(handle.get(), bytes.data(), bytes.size(), image.data.data(), header->width, 0, header->height,
                      TJPF_RGBA, 0) != 0 &&
        tjGetErrorCode(handle.get()) != TJERR_WARNING) {
        // A warning (a truncated scan, say) still leaves a whole picture, as viewers show it.
        return std::unexpected(DecodeError::decode(label + ": " + error_text(handle)));
    }
    return image;
}

}  // namespace morvane::decoder::detail
