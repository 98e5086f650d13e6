// Bitmaps become textures premultiplied, so filtering never pulls the colour of transparent
// texels into visible ones, and fitted into the device's 2-D texture limit.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "morvane/compositor/error.hpp"
#include "morvane/core/image.hpp"

namespace morvane::compositor::detail {

struct RgbaUpload {
    std::vector<std::uint8_t> pixels;  // premultiplied, tightly packed
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// `byte_count` is width * height * 4 as the caller checked it; `limit` is the largest width or
// height of a 2-D texture. An image beyond the limit is scaled (aspect kept, the longer side
// becomes the limit) with a Lanczos filter of radius 3. Touches no GPU object.
std::expected<RgbaUpload, CompositorError> prepare_rgba_upload(const core::RgbaImage& image, std::uint64_t byte_count,
                                                               std::uint32_t limit);

// Writes the image's first out.size() / 4 pixels premultiplied into `out`.
void premultiply_into(const core::RgbaImage& image, std::span<std::uint8_t> out) noexcept;

// The fitted size of an image beyond the limit (limit > 0).
std::pair<std::uint32_t, std::uint32_t> fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t limit);

}  // namespace morvane::compositor::detail
