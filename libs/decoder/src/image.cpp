#include "morvane/decoder/image.hpp"

#include "image_still.hpp"
#include "jpeg_decode.hpp"
#include "png_decode.hpp"

namespace morvane::decoder {
namespace detail {

DecodeError no_still_decoder(const std::string& label, ImageContainer container) {
    return DecodeError::unsupported(label + ": no portable decoder for " + std::string(container_name(container)) +
                                    " stills on this platform");
}

std::expected<core::RgbaImage, DecodeError> decode_still(std::span<const std::uint8_t> bytes, ImageContainer container,
                                                         const std::string& label) {
    switch (container) {
        case ImageContainer::Png: {
            PngInput input(bytes);
            return decode_png(input, label);
        }
        case ImageContainer::Jpeg: return decode_jpeg(bytes, label);
        default: return std::unexpected(no_still_decoder(label, container));
    }
}

}  // namespace detail

std::expected<core::RgbaImage, DecodeError> load_still_image(const std::string& path) {
    auto image = detail::with_still_file<core::RgbaImage>(
        path, [&](detail::PngInput& input) { return detail::decode_png(input, path); },
        [&](std::span<const std::uint8_t> bytes) { return detail::decode_jpeg(bytes, path); });
    if (image && image->empty()) {
        return std::unexpected(DecodeError::decode(path + ": image decoded to zero pixels"));
    }
    return image;
}

std::expected<core::RgbaImage, DecodeError> decode_embedded_image(std::span<const std::uint8_t> bytes) {
    const auto container = sniff_container(bytes);
    if (!container) {
        return std::unexpected(DecodeError::open("embedded image: not a recognized image container"));
    }
    auto image = detail::decode_still(bytes, *container, "embedded image");
    if (image && image->empty()) {
        return std::unexpected(DecodeError::decode("embedded image: decoded to zero pixels"));
    }
    return image;
}

}  // namespace morvane::decoder
