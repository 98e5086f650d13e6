// An 8-bit RGBA picture with straight alpha, rows top to bottom without gaps: the form in which
// decoded images, rasterised text and shapes, and read-back frames cross library boundaries.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace morvane::core {

struct RgbaImage {
    std::vector<std::uint8_t> data;  // exactly width * height * 4 bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // A zero-filled (transparent black) image. An empty image is 0 x 0.
    static RgbaImage make(std::uint32_t width, std::uint32_t height) {
        return RgbaImage{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height};
    }

    bool empty() const noexcept { return width == 0 || height == 0; }

    // Callers check x < width and y < height first.
    std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) const noexcept {
        const std::size_t at = (std::size_t{y} * width + x) * 4;
        return {data[at], data[at + 1], data[at + 2], data[at + 3]};
    }

    bool operator==(const RgbaImage&) const = default;
};

}  // namespace morvane::core
