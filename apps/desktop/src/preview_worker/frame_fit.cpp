#include "preview_worker/frame_fit.hpp"

#include "morvane/core/log.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace morvane::desktop {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::frame_fit"); }

constexpr std::array<double, 4> kTierScale{1.0, 0.7, 0.5, 0.35};
constexpr double kLongestSide = 1440.0;

std::uint32_t round_up_64(std::uint32_t side) {
    const std::uint64_t at_least_one = std::max<std::uint32_t>(side, 1);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((at_least_one + 63) / 64 * 64, 0xFFFFFFC0u));
}

std::uint32_t scaled(std::uint32_t side, double scale) {
    const double value = std::round(side * scale);  // halves away from zero
    const double clamped = std::clamp(value, 0.0, 4294967295.0);
    const auto result = static_cast<std::uint32_t>(clamped);
    return result < 2 ? 1 : result;
}

}  // namespace

bool FrameFit::set_viewport(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t w = round_up_64(width);
    const std::uint32_t h = round_up_64(height);
    const bool changed = w != viewport_width_ || h != viewport_height_;
    viewport_width_ = w;
    viewport_height_ = h;
    return changed;
}

PreviewSize FrameFit::render_size() const {
    if (viewport_width_ == 0 || viewport_height_ == 0) {
        return {1280, 720};
    }
    double scale = kTierScale[std::min<std::size_t>(tier_, kTierScale.size() - 1)];
    const double longer = std::max(viewport_width_, viewport_height_);
    if (longer * scale > kLongestSide) {
        scale = kLongestSide / longer;
    }
    return {scaled(viewport_width_, scale), scaled(viewport_height_, scale)};
}

void FrameFit::reset(core::Clock::time_point now) {
    avg_ms_ = 0.0;
    samples_ = 0;
    peak_ms_ = 0.0;
    tier_changed_at_ = now;
}

void FrameFit::record_composite_ms(double ms, core::Clock::time_point now) {
    double previous_peak = peak_ms_;
    if (samples_ > 31) {
        samples_ = 1;
        previous_peak = 0.0;
    } else {
        ++samples_;
    }
    avg_ms_ = avg_ms_ == 0.0 ? ms : 0.25 * ms + 0.75 * avg_ms_;
    peak_ms_ = std::isnan(ms) ? previous_peak : std::max(previous_peak, ms);

    if (ms > 360.0 && tier_ < 3) {
        tier_ = 3;
        reset(now);
        log()->info("preview quality floored by a very slow composite tier=3 scaled_ms={}", ms);
        return;
    }
    if (avg_ms_ > 45.0 && tier_ < 3) {
        const double average = avg_ms_;
        ++tier_;
        reset(now);
        log()->info("preview quality tier down tier={} avg_ms={}", tier_, average);
        return;
    }
    if (peak_ms_ < 45.0 && samples_ >= 8 && avg_ms_ < 18.0 && tier_ > 0 &&
        now - tier_changed_at_ >= std::chrono::seconds(3)) {
        const double average = avg_ms_;
        --tier_;
        reset(now);
        log()->info("preview quality tier up tier={} avg_ms={}", tier_, average);
    }
}

}  // namespace morvane::desktop
