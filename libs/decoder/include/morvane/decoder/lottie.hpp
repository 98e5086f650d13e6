// Lottie stickers: a composition whose timebase is reduced to at most 20 frames per second and
// whose frames render on the CPU at no more than 512 pixels on the longer side. Documents are read
// and checked by our own JSON reader before the player sees them, so hostile files fail with an
// error instead of taking the process down.
#pragma once

#include "morvane/core/image.hpp"
#include "morvane/decoder/error.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace morvane::decoder {

inline constexpr std::uint32_t kLottieSideCap = 512;
inline constexpr double kLottieRateCap = 20.0;

// One rendering thread at a time: rendering changes the player's state. May move between threads.
class LottieAnimation {
public:
    // Reads the whole file; Io "lottie {path}: {error}" when it cannot.
    static std::expected<LottieAnimation, DecodeError> open(const std::string& path);
    static std::expected<LottieAnimation, DecodeError> from_bytes(std::span<const std::uint8_t> bytes);

    LottieAnimation(LottieAnimation&&) noexcept;
    LottieAnimation& operator=(LottieAnimation&&) noexcept;
    ~LottieAnimation();

    std::uint64_t frame_count() const noexcept;    // playback frames, at least 1
    double playback_rate() const noexcept;         // frames per second, at most 20
    double duration() const noexcept;              // seconds, at least 0
    std::uint32_t render_width() const noexcept;   // 1..=512
    std::uint32_t render_height() const noexcept;  // 1..=512

    // The playback frame to show at a clip-local time in seconds; the animation loops.
    std::uint64_t frame_at(double seconds) const noexcept;

    // The composition time (in composition frames) that playback frame `index` shows; indices
    // past the end show the last frame.
    double composition_time(std::uint64_t index) const noexcept;

    // The frame as straight RGBA at the render size.
    std::expected<core::RgbaImage, DecodeError> render_frame(std::uint64_t index);

private:
    struct State;
    explicit LottieAnimation(std::unique_ptr<State> state) noexcept;
    std::unique_ptr<State> state_;
};

}  // namespace morvane::decoder
