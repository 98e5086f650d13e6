#include "geometry/ruler.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>

namespace morvane::desktop::ruler {
namespace {

constexpr double min_major_px = 90;
constexpr double min_minor_px = 13;
constexpr double margin_px = 60;
constexpr std::size_t max_ticks = 2048;

std::int64_t saturate_i64(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

std::int64_t major_step(std::int64_t fps, double p) {
    if (fps > 1) {
        for (std::int64_t k : {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30}) {
            if (k < fps && fps % k == 0 && static_cast<double>(k) * p >= min_major_px) {
                return k;
            }
        }
    }
    for (std::int64_t s : {1, 2, 3, 5, 10, 15, 30, 60, 120, 180, 300, 600, 900, 1800, 3600, 7200, 18000}) {
        if (static_cast<double>(fps * s) * p >= min_major_px) {
            return fps * s;
        }
    }
    return fps * 36000;
}

std::int64_t minor_step(std::int64_t major, double p) {
    for (std::int64_t d : {10, 8, 6, 5, 4, 3, 2}) {
        if (major % d == 0 && static_cast<double>(major / d) * p >= min_minor_px) {
            return major / d;
        }
    }
    return major;
}

std::string label(std::int64_t frame, std::int64_t fps) {
    if (frame % fps != 0) {
        return fmt::format("{}f", frame % fps);
    }
    std::int64_t seconds = frame / fps;
    if (seconds < 3600) {
        return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
    }
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace

std::int64_t whole_fps(std::int32_t numerator, std::int32_t denominator) {
    if (numerator <= 0 || denominator <= 0) {
        return 0;
    }
    return (std::int64_t{numerator} + denominator - 1) / denominator;
}

std::vector<RulerTick> ruler_ticks(float origin_x, float width, float pixels_per_frame, std::int32_t numerator,
                                   std::int32_t denominator) {
    std::vector<RulerTick> ticks;
    const std::int64_t fps = whole_fps(numerator, denominator);
    // Written so that NaN fails every test: a NaN zoom or width gives no ticks.
    if (fps == 0 || !(pixels_per_frame > 0) || !(width > 0) || !std::isfinite(pixels_per_frame) ||
        !std::isfinite(width) || !std::isfinite(origin_x)) {
        return ticks;
    }
    const double p = pixels_per_frame;
    const std::int64_t major = major_step(fps, p);
    const std::int64_t minor = minor_step(major, p);

    const std::int64_t margin = saturate_i64(std::ceil(margin_px / p));
    const std::int64_t first =
        saturate_i64(std::floor(-static_cast<double>(origin_x) / p) - static_cast<double>(margin));
    const std::int64_t last =
        saturate_i64(std::ceil((static_cast<double>(width) - origin_x) / p) + static_cast<double>(margin));

    // The smallest multiple of the minor step at or above max(first, 0); none exists in 64 bits
    // when the view is scrolled that far.
    std::int64_t k = 0;
    if (first > 0 && __builtin_mul_overflow(first / minor + (first % minor != 0 ? 1 : 0), minor, &k)) {
        return ticks;
    }
    for (; k <= last && ticks.size() < max_ticks; k += minor) {
        const bool is_major = k % major == 0;
        const float x = std::round(static_cast<float>(k) * pixels_per_frame + origin_x);
        ticks.push_back({is_major ? label(k, fps) : std::string{}, x, is_major});
        if (k > std::numeric_limits<std::int64_t>::max() - minor) {
            break;
        }
    }
    return ticks;
}

}  // namespace morvane::desktop::ruler
