// What the compositor frame benchmarks share: one compositor on the device it finds (lavapipe on
// machines without a GPU), made and warmed once, a 1080p canvas, and the timed frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "morvane/compositor/compositor.hpp"

namespace morvane::bench {

inline constexpr std::uint32_t kFrameWidth = 1920;
inline constexpr std::uint32_t kFrameHeight = 1080;

struct CompositorRig {
    compositor::GpuContext context;
    compositor::Compositor compositor;
    compositor::ImageSink sink;
};

inline bool render_frame(CompositorRig& rig, std::span<const compositor::FrameItem> items) {
    return rig.compositor.render({kFrameWidth, kFrameHeight, {0, 0, 0, 255}}, items, rig.sink).has_value();
}

// Aborts when no device can be had: there is nothing to measure then.
inline CompositorRig& compositor_rig() {
    static CompositorRig rig = [] {
        auto context = compositor::GpuContext::create();
        if (!context) {
            std::abort();
        }
        compositor::Compositor made(*context);
        return CompositorRig{std::move(*context), std::move(made), {}};
    }();
    // The first frame makes the canvas, the readback buffer and the offscreen targets; no
    // measured frame (above all an empty one a readback share is taken from) pays for it.
    static const bool warm = render_frame(rig, {});
    if (!warm) {
        std::abort();
    }
    return rig;
}

// One frame rendered and read back into the sink, in milliseconds of wall time.
inline double frame_ms(std::span<const compositor::FrameItem> items) {
    CompositorRig& rig = compositor_rig();
    const auto start = std::chrono::steady_clock::now();
    if (!render_frame(rig, items)) {
        std::abort();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A layer whose quad covers the whole canvas.
inline compositor::Layer full_canvas_layer(compositor::LayerContent content) {
    compositor::Layer layer{.content = std::move(content)};
    layer.x = kFrameWidth / 2.0f;
    layer.y = kFrameHeight / 2.0f;
    layer.width = kFrameWidth;
    layer.height = kFrameHeight;
    return layer;
}

}  // namespace morvane::bench
