// The preview's size state: the pane's size in physical pixels and a quality tier that shrinks
// the rendered frame while composites are slow and grows it back once they are fast again.
#pragma once

#include "morvane/core/channel.hpp"

#include <cstdint>

namespace morvane::desktop {

struct PreviewSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PreviewSize&) const = default;
};

// Preview worker thread.
class FrameFit {
public:
    explicit FrameFit(core::Clock::time_point start) : tier_changed_at_(start) {}

    // Each side rounded up to a multiple of 64 (0 counts as 1); true when the stored size changed.
    bool set_viewport(std::uint32_t width, std::uint32_t height);
    // 1280 x 720 before the first viewport; else the viewport at the tier's scale, the longer
    // side at most 1440.
    PreviewSize render_size() const;
    // One composite's time; may move the tier for the frames after it.
    void record_composite_ms(double ms, core::Clock::time_point now);

    std::uint32_t viewport_width() const noexcept { return viewport_width_; }
    std::uint32_t viewport_height() const noexcept { return viewport_height_; }
    std::uint32_t tier() const noexcept { return tier_; }
    double avg_ms() const noexcept { return avg_ms_; }
    std::uint32_t samples() const noexcept { return samples_; }

private:
    void reset(core::Clock::time_point now);

    core::Clock::time_point tier_changed_at_;
    std::uint32_t viewport_width_ = 0;
    std::uint32_t viewport_height_ = 0;
    double avg_ms_ = 0.0;
    std::uint32_t tier_ = 0;
    double peak_ms_ = 0.0;
    std::uint32_t samples_ = 0;
};

}  // namespace morvane::desktop
