// The two animated formats, each playing its frames onto a capped canvas.
#pragma once

#include "morvane/decoder/animation.hpp"

#include <expected>
#include <span>
#include <string>
#include <vector>

namespace morvane::decoder::detail {

using Frames = std::vector<AnimatedFrame>;

// How long a still, or a frame that gives no time of its own, is shown.
inline constexpr std::uint32_t kDefaultFrameMs = 100;

// A frame rectangle is checked before its pixels are decoded: neither side may be above the
// canvas cap, whatever the canvas, so a hostile file cannot make a huge buffer that clipping
// would throw away. Decode "{label}: frame is {W}x{H}, larger than the 1024 px cap".
std::expected<void, DecodeError> check_frame_size(const std::string& label, std::uint32_t width, std::uint32_t height);

std::expected<Frames, DecodeError> decode_gif_frames(std::span<const std::uint8_t> bytes);
std::expected<Frames, DecodeError> decode_apng_frames(std::span<const std::uint8_t> bytes);

}  // namespace morvane::decoder::detail
