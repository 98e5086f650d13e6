// Animated stickers (GIF and animated PNG) played into timed full-canvas frames. Any other
// picture becomes a single frame. Canvases and frames are bounded so that a sticker can never
// hold more than 256 frames of 1024 x 1024 pixels.
#pragma once

#include "morvane/core/image.hpp"
#include "morvane/decoder/error.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace morvane::decoder {

inline constexpr std::uint32_t kAnimationSideCap = 1024;
inline constexpr std::size_t kAnimationFrameCap = 256;

struct AnimatedFrame {
    core::RgbaImage image;          // the whole canvas after this frame was drawn
    std::uint32_t duration_ms = 0;  // how long it shows
};

// Any thread: it does not change once decoded.
class AnimatedImage {
public:
    // The frames in display order, at least one; a still becomes one frame of 100 ms. Frames past
    // the 256th are not decoded. An error discards everything decoded so far.
    static std::expected<AnimatedImage, DecodeError> decode(std::span<const std::uint8_t> bytes);

    const std::vector<AnimatedFrame>& frames() const noexcept { return frames_; }

private:
    std::vector<AnimatedFrame> frames_;
};

enum class BlendOp { Source, Over };
enum class DisposeOp { None, Background, Previous };

// Where a frame lies on the canvas; it may reach past the edges or start beyond them.
struct FrameRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A transparent canvas, or Decode when a side is 0 or above the side cap.
std::expected<core::RgbaImage, DecodeError> new_animation_canvas(std::uint32_t width, std::uint32_t height);

// Draws one frame (straight RGBA, rows of rect.width pixels) clipped to the canvas, returns a copy
// of the canvas as shown, then applies the disposal to the canvas.
core::RgbaImage compose_frame(core::RgbaImage& canvas, FrameRect rect, std::span<const std::uint8_t> pixels,
                              BlendOp blend, DisposeOp dispose);

}  // namespace morvane::decoder
