// The length of the sequence in frames: where its last clip ends, at the project frame rate.
#pragma once

#include "preview_worker/project_view.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane::desktop::timeline {

struct SequenceLength {
    std::int32_t rate_num = 0;
    std::int32_t rate_den = 0;
    std::int32_t frames = 0;
    bool operator==(const SequenceLength&) const = default;
};

// A row kept at another rate converts exactly and rounds up; a row whose rates have a zero part
// adds nothing. Never below 0, clamped to the 32-bit range. Any thread.
SequenceLength sequence_length_frames(std::span<const TimelineTrackRow> lanes, std::int32_t rate_num,
                                      std::int32_t rate_den);

// Where a keyframed parameter stands at a frame, for the inspector's keyframe buttons.
struct ParamKeyState {
    float value = 0;
    std::int32_t easing = 0;         // of the keyframe on the frame; 0 when none lies on it
    std::int32_t next_key = -1;      // first keyframe after the frame
    std::int32_t previous_key = -1;  // last keyframe before the frame
    bool has_keys = false;
    bool on_key = false;
    bool operator==(const ParamKeyState&) const = default;
};

// Every frame that holds a transform keyframe of the clip, ascending, each once.
std::vector<std::int32_t> keyframe_frames(const TimelineClipRow& row);
// The parameter at `frame` clamped into the clip; the base value without keyframes.
float param_value_at(std::span<const TimelineKeyframeRow> keys, float base, const TimelineClipRow& row,
                     std::int32_t frame);
// All but `value`, which the caller fills.
ParamKeyState key_state(std::span<const TimelineKeyframeRow> keys, std::int32_t frame);

}  // namespace morvane::desktop::timeline
