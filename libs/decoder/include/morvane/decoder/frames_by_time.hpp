// The rules by which a decoder answers "the frame for this time": when a frame reaches a time,
// and when decoding forward from the last frame beats a seek, judged by running cost estimates.
#pragma once

#include "morvane/decoder/rational_time.hpp"

#include <cstdint>
#include <optional>

namespace morvane::decoder {

struct CostEstimates {
    double seek_ms = 300.0;  // one seek followed by decoding up to the target
    double frame_ms = 10.0;  // one frame decoded forward

    // Exponential averages with weight 0.3.
    void record_seek(double elapsed_ms) noexcept { seek_ms += 0.3 * (elapsed_ms - seek_ms); }
    void record_forward(double elapsed_ms, std::uint64_t frames) noexcept {
        frame_ms += 0.3 * (elapsed_ms / static_cast<double>(frames) - frame_ms);
    }
};

// A frame at `frame` reaches `target` when it is at or after it, or before it by no more than
// one unit of the frame's own rate and (with a valid frame rate) half a frame.
bool frame_reaches(RationalTime frame, RationalTime target, Rational frame_rate) noexcept;

// The window, in whole microseconds, within which decoding forward is preferred to a seek:
// between two frame durations and (seek cost / frame cost) frames, capped at 10 seconds.
std::int64_t forward_threshold_us(Rational frame_rate, const CostEstimates& costs) noexcept;

// Whether to reach `target` by decoding on from the frame last delivered at `last`.
bool decode_forward(std::optional<RationalTime> last, RationalTime target, Rational frame_rate,
                    const CostEstimates& costs) noexcept;

}  // namespace morvane::decoder
