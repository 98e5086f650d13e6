// The still decoding shared by files, embedded bytes and single-frame animations.
#pragma once

#include "image_file.hpp"
#include "png_decode.hpp"
#include "morvane/core/image.hpp"
#include "morvane/decoder/error.hpp"
#include "morvane/decoder/sniff.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace morvane::decoder::detail {

// Unsupported "{label}: no portable decoder for {container} stills on this platform".
DecodeError no_still_decoder(const std::string& label, ImageContainer container);

// Bytes of a sniffed container decoded under the label that starts every message.
std::expected<core::RgbaImage, DecodeError> decode_still(std::span<const std::uint8_t> bytes, ImageContainer container,
                                                         const std::string& label);

// Sniffs a still image file and hands it to `png` (reading through an 8 KiB buffer) or to `jpeg`
// (the whole file in memory); other containers are refused by name.
template <class T, class PngStep, class JpegStep>
std::expected<T, DecodeError> with_still_file(const std::string& path, PngStep&& png, JpegStep&& jpeg) {
    const auto container = sniff_file(path);
    if (!container) {
        return std::unexpected(DecodeError::open(path + ": not a recognized still image"));
    }
    if (*container == ImageContainer::Png) {
        auto file = open_for_reading(path);
        if (!file) {
            return std::unexpected(DecodeError::io(path + ": " + file.error()));
        }
        BufferedFileReader reader(std::move(*file));
        PngInput input(reader);
        return png(input);
    }
    if (*container == ImageContainer::Jpeg) {
        auto bytes = read_whole_file(path);
        if (!bytes) {
            return std::unexpected(DecodeError::io(path + ": " + bytes.error()));
        }
        return jpeg(std::span<const std::uint8_t>(*bytes));
    }
    return std::unexpected(no_still_decoder(path, *container));
}

}  // namespace morvane::decoder::detail
