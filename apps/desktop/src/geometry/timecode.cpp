#include "geometry/timecode.hpp"

#include "geometry/ruler.hpp"

#include <fmt/format.h>

#include <cmath>

namespace morvane::desktop::timecode {
namespace {

std::string compose(std::int64_t total_seconds, std::int64_t frames, char separator) {
    const std::int64_t hours = total_seconds / 3600;
    const std::int64_t minutes = total_seconds / 60 - hours * 60;
    return fmt::format("{:02}:{:02}:{:02}{}{:02}", hours, minutes, total_seconds % 60, separator, frames);
}

}  // namespace

std::string format_timecode(std::int32_t frame, std::int32_t numerator, std::int32_t denominator, bool drop_frame) {
    const std::int64_t fps = ruler::whole_fps(numerator, denominator);
    if (fps == 0) {
        return {};
    }
    if (!drop_frame) {
        std::int64_t seconds = frame / fps;
        std::int64_t frames = frame % fps;
        if (frames < 0) {
            frames += fps;
            seconds -= 1;
        }
        return compose(seconds, frames, ':');
    }
    // std::round takes halves away from zero.
    const auto drop = static_cast<std::int64_t>(
        std::round(static_cast<double>(numerator) / static_cast<double>(denominator) * 0.066666));
    const std::int64_t per_ten_minutes = fps * 600 - 9 * drop;
    const std::int64_t per_minute = fps * 60 - drop;
    if (per_ten_minutes <= 0 || per_minute <= 0) {
        return {};
    }
    std::int64_t n = frame + 9 * drop * (frame / per_ten_minutes);
    const std::int64_t r = frame % per_ten_minutes;
    if (r > drop) {
        n += drop * ((r - drop) / per_minute);
    }
    return compose(n / fps, n % fps, ';');
}

}  // namespace morvane::desktop::timecode
