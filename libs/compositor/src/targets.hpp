// The long-lived, canvas-sized targets: the canvas with its readback buffer, and the pool of
// three offscreen targets (a, b, c) that passes render between. Both are re-created when the
// canvas size changes.
#pragma once

#include <cstdint>

#include "resources.hpp"

namespace morvane::compositor::detail {

struct CanvasTarget {
    CanvasTarget(const DevicePtr& device, std::uint32_t width, std::uint32_t height);

    Texture texture;  // "morvane.canvas"
    Buffer readback;  // "morvane.readback": padded_row_bytes * height bytes
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t padded_row_bytes;
};

struct OffscreenPool {
    OffscreenPool(const DevicePtr& device, std::uint32_t width, std::uint32_t height);

    Texture a;
    Texture b;
    Texture c;
    std::uint32_t width;
    std::uint32_t height;
};

}  // namespace morvane::compositor::detail
