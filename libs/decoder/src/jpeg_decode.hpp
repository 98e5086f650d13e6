// JPEG through TurboJPEG: the size from the headers, or the whole picture as RGBA. Sizes are
// checked against a pixel cap from the headers before any pixel buffer exists.
#pragma once

#include "morvane/core/image.hpp"
#include "morvane/decoder/error.hpp"
#include "morvane/decoder/sniff.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace morvane::decoder::detail {

// 64 megapixels (a 256 MiB RGBA picture): above every camera sensor, below a decompression bomb.
inline constexpr std::uint64_t jpeg_pixel_cap = 64ull << 20;

// Messages are "{label}: " + TurboJPEG's text; header failures are Open errors.
std::expected<StillSize, DecodeError> read_jpeg_size(std::span<const std::uint8_t> bytes, const std::string& label);

// Colour spaces other than RGB, YCbCr and luma are refused as Unsupported, by name.
std::expected<core::RgbaImage, DecodeError> decode_jpeg(std::span<const std::uint8_t> bytes, const std::string& label);

}  // namespace morvane::decoder::detail
