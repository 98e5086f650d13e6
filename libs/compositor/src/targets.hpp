// The long-lived, canvas-sized targets: the canvas with its readback buffer, and the pool of
// three offscreen targets (a, b, c) that passes render between. Both are re-created when the
// canvas size changes.
#pragma once

#include <cstdint>

#include "resources.hpp"

namespace morvane::compositor::detail {

struct CanvasTarget {
    static Result<CanvasTarget> create(const DevicePtr& device, std::uint32_t width, std::uint32_t height);

    Texture texture;  // "morvane.canvas"
    Buffer readback;  // "morvane.readback": padded_row_bytes * height bytes
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t padded_row_bytes;
};

struct OffscreenPool {
    static Result<OffscreenPool> create(const DevicePtr& device, std::uint32_t width, std::uint32_t height);

    Texture a;
    Texture b;
    Texture c;
    std::uint32_t width;
    std::uint32_t height;
};

// Whether the canvas, its readback buffer and the three offscreen targets of a width x height
// frame fit in the device's memory heap at all.
bool canvas_fits(const Device& device, std::uint32_t width, std::uint32_t height) noexcept;

}  // namespace morvane::compositor::detail
