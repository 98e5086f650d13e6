// The length of the sequence in frames: where its last clip ends, at the project frame rate.
#pragma once

#include "preview_worker/project_view.hpp"

#include <cstdint>
#include <span>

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

}  // namespace morvane::desktop::timeline
