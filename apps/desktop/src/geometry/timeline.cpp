#include "geometry/timeline.hpp"

#include "geometry/frames.hpp"
#include "morvane/core/int128.hpp"

#include <algorithm>
#include <limits>

namespace morvane::desktop::timeline {
namespace {

using core::Int128;

// Rounds toward positive infinity whatever the signs.
Int128 ceil_div(Int128 a, Int128 b) {
    Int128 q = a / b;
    if (a % b != 0 && ((a < 0) == (b < 0))) {
        ++q;
    }
    return q;
}

std::int64_t saturate_i64(Int128 value) {
    return static_cast<std::int64_t>(std::clamp<Int128>(value, std::numeric_limits<std::int64_t>::min(),
                                                         std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

SequenceLength sequence_length_frames(std::span<const TimelineTrackRow> lanes, std::int32_t rate_num,
                                      std::int32_t rate_den) {
    std::int64_t length = 0;
    for (const TimelineTrackRow& lane : lanes) {
        for (const TimelineClipRow& row : lane.clips) {
            std::int64_t end = 0;
            if (row.start_rate_num == rate_num && row.start_rate_den == rate_den && row.duration_rate_num == rate_num &&
                row.duration_rate_den == rate_den) {
                end = std::int64_t{row.start} + row.duration;
            } else {
                const Int128 divisor = Int128{rate_den} * row.start_rate_num * row.duration_rate_num;
                if (divisor == 0) {
                    continue;
                }
                const Int128 ticks = Int128{row.start} * row.start_rate_den * row.duration_rate_num +
                                     Int128{row.duration} * row.duration_rate_den * row.start_rate_num;
                end = saturate_i64(ceil_div(Int128{rate_num} * ticks, divisor));
            }
            length = std::max(length, end);
        }
    }
    return {rate_num, rate_den, geometry::clamp_frame(length)};
}

}  // namespace morvane::desktop::timeline
