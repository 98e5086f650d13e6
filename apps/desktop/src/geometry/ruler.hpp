// The tick marks and labels of the timeline ruler for its visible part at the current zoom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::desktop::ruler {

struct RulerTick {
    std::string label;  // empty for minor ticks
    float x = 0;
    bool major = false;
    bool operator==(const RulerTick&) const = default;
};

// Whole frames per second, the rate rounded up; 0 for a rate with a part at or below 0.
std::int64_t whole_fps(std::int32_t numerator, std::int32_t denominator);

// `origin_x` is where frame 0 lies in the ruler's coordinates. Invalid input (a rate part, the
// zoom or the width at or below 0, or a value that is not finite) gives no ticks; at most 2048
// ticks come back. Any thread.
std::vector<RulerTick> ruler_ticks(float origin_x, float width, float pixels_per_frame, std::int32_t numerator,
                                   std::int32_t denominator);

}  // namespace morvane::desktop::ruler
