// The timecode text of a timeline frame: HH:MM:SS:FF, or HH:MM:SS;FF counted in drop frames.
#pragma once

#include <cstdint>
#include <string>

namespace morvane::desktop::timecode {

// Empty for a rate with a part at or below 0. Any thread.
std::string format_timecode(std::int32_t frame, std::int32_t numerator, std::int32_t denominator, bool drop_frame);

}  // namespace morvane::desktop::timecode
