// Telling image containers apart by their leading bytes rather than by a file name, and reading
// the pixel size of a still image from its headers without decoding it (the media probe's view of
// a picture).
#pragma once

#include "morvane/decoder/error.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane::decoder {

// Recognised containers. Only Png and Jpeg decode as stills; the others are recognised so that
// they can be refused by name.
enum class ImageContainer { Png, Jpeg, WebP, Heif, Gif, Bmp, Tiff };

// The container's name as messages print it ("Png", "WebP", "Gif", ...).
std::string_view container_name(ImageContainer container) noexcept;

// The container the bytes start with, or none. Each test runs only when enough bytes are present.
std::optional<ImageContainer> sniff_container(std::span<const std::uint8_t> bytes) noexcept;

// Reads at most the first 16 bytes of the file and sniffs them. A file that cannot be opened or
// read, or that is not a regular file, is not recognised.
std::optional<ImageContainer> sniff_file(const std::string& path);

struct StillSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const StillSize&) const = default;
};

// Width and height of a still image file from its headers. Containers other than PNG and JPEG
// fail as Unsupported, naming the container.
std::expected<StillSize, DecodeError> probe_still_size(const std::string& path);

}  // namespace morvane::decoder
