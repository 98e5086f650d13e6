// Still pictures from files and from bytes in memory, decoded to straight RGBA. The container is
// told by its leading bytes; PNG and JPEG decode, the other recognised containers are refused by
// name.
#pragma once

#include "morvane/core/image.hpp"
#include "morvane/decoder/error.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace morvane::decoder {

// The file decoded; messages start with the path.
std::expected<core::RgbaImage, DecodeError> load_still_image(const std::string& path);

// Downloaded or attached picture bytes decoded; messages start with "embedded image".
std::expected<core::RgbaImage, DecodeError> decode_embedded_image(std::span<const std::uint8_t> bytes);

}  // namespace morvane::decoder
