#include "geometry/timeline.hpp"

#include "geometry/canvas.hpp"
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
    return static_cast<std::int64_t>(
        std::clamp<Int128>(value, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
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

std::vector<std::int32_t> keyframe_frames(const TimelineClipRow& row) {
    std::vector<std::int32_t> frames;
    for (const auto* keys :
         {&row.position_keys, &row.anchor_keys, &row.scale_keys, &row.rotation_keys, &row.opacity_keys}) {
        for (const TimelineKeyframeRow& key : *keys) {
            frames.push_back(key.frame);
        }
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

float param_value_at(std::span<const TimelineKeyframeRow> keys, float base, const TimelineClipRow& row,
                     std::int32_t frame) {
    return canvas::sample_scalar(keys, base, canvas::frame_in_clip(row, frame));
}

ParamKeyState key_state(std::span<const TimelineKeyframeRow> keys, std::int32_t frame) {
    ParamKeyState state;
    state.has_keys = !keys.empty();
    for (const TimelineKeyframeRow& key : keys) {
        if (key.frame == frame) {
            state.on_key = true;
            state.easing = key.easing;
        } else if (key.frame < frame) {
            state.previous_key = key.frame;
        } else if (state.next_key == -1) {
            state.next_key = key.frame;
        }
    }
    return state;
}

}  // namespace morvane::desktop::timeline
