// Turns one frame's draw list into pixels on the GPU and reads them back. One compositor belongs
// to one renderer and is used only on that renderer's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>

#include "morvane/compositor/error.hpp"
#include "morvane/compositor/frame.hpp"
#include "morvane/compositor/gpu_context.hpp"

namespace morvane::compositor {

// What the long-lived targets look like after the last frame (for diagnostics).
struct CanvasInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t padded_row_bytes = 0;   // rows of the readback copy, padded to 256 bytes
    std::uint64_t canvas_generation = 0;  // counts canvas targets made so far
    std::uint64_t pool_generation = 0;    // counts offscreen pools made so far
};

// Owner thread only: its renderer's thread.
class Compositor {
public:
    // Builds the layer and pass programs; creates no canvas yet. When the device refuses one,
    // every render returns that refusal. Renderer thread.
    explicit Compositor(const GpuContext& context);
    ~Compositor();
    Compositor(Compositor&&) noexcept;
    Compositor& operator=(Compositor&&) noexcept;

    // Draws the items in order onto a canvas cleared to size.clear and hands the result to the
    // sink. On error the sink is not touched. A refused GPU call fails the frame only; after a
    // lost device every frame fails with DeviceLost and the owner builds a new context and
    // compositor. Renderer thread.
    std::expected<void, CompositorError> render(const FrameSize& size, std::span<const FrameItem> items,
                                                FrameSink& sink);

    // How many LUT textures are cached (at most 32 after a frame that needed a new one, unless
    // that frame alone needed more). Renderer thread.
    std::size_t lut_cache_size() const;

    // How many keyed bitmaps keep their texture (bounded by the memory they take). Renderer
    // thread.
    std::size_t bitmap_cache_size() const;

    // Whether the device was lost: no frame will succeed again. Renderer thread.
    bool device_lost() const noexcept;

    // The canvas target and offscreen pool of the last frame, when one exists. Renderer thread.
    std::optional<CanvasInfo> canvas_info() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Bytes per row of a readback copy: width * 4 rounded up to a multiple of 256.
std::uint32_t padded_row_bytes(std::uint32_t width) noexcept;

}  // namespace morvane::compositor
