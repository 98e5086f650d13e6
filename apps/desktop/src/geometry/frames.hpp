// Frame arithmetic shared by the timeline geometry: whole frames are 32-bit at the UI boundary and
// every sum saturates at the 32-bit limits instead of wrapping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "geometry/projection_handle.hpp"
#include "preview_worker/project_view.hpp"

namespace morvane::desktop::geometry {

inline std::int32_t clamp_frame(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

inline std::int32_t add_frames(std::int32_t a, std::int64_t b) { return clamp_frame(std::int64_t{a} + b); }

inline std::int32_t clip_end(const TimelineClipRow& row) { return add_frames(row.start, row.duration); }

}  // namespace morvane::desktop::geometry
