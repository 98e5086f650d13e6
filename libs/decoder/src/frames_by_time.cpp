#include "morvane/decoder/frames_by_time.hpp"

#include "video_decoder_impl.hpp"

#include <chrono>
#include <cmath>
#include <limits>

namespace morvane::decoder {
namespace {

using i128 = core::Int128;

constexpr int kEndFallbackFrames = 8;

// (a - b) as an exact fraction over (a.num x b.num); both rates valid.
i128 difference_numerator(RationalTime a, RationalTime b) noexcept {
    return i128{a.value} * a.rate.den * b.rate.num - i128{b.value} * b.rate.den * a.rate.num;
}

double frames_per_second(Rational rate) noexcept {
    if (!rate.is_valid()) return 30.0;
    const double f = static_cast<double>(rate.num) / static_cast<double>(rate.den);
    return std::isnormal(f) && f > 0.0 ? f : 30.0;
}

}  // namespace

bool frame_reaches(RationalTime frame, RationalTime target, Rational frame_rate) noexcept {
    if (!frame.rate.is_valid() || !target.rate.is_valid()) {
        return compare(frame, target) >= 0;
    }
    const i128 behind = difference_numerator(target, frame);  // over target.num x frame.num
    if (behind <= 0) return true;
    // No more than one unit of the frame's rate: behind / (target.num x frame.num) <= frame.den / frame.num.
    if (behind > i128{frame.rate.den} * target.rate.num) return false;
    if (!frame_rate.is_valid()) return true;
    // No more than half a frame: behind x 2 x rate.num <= rate.den x target.num x frame.num.
    return behind * 2 * frame_rate.num <= i128{frame_rate.den} * target.rate.num * frame.rate.num;
}

std::int64_t forward_threshold_us(Rational frame_rate, const CostEstimates& costs) noexcept {
    const double f = frames_per_second(frame_rate);
    const double ratio = costs.seek_ms / costs.frame_ms;
    const double frames = ratio > 0.0 ? ratio : 0.0;  // also a ratio that is not a number
    // Two frame durations at least and ten seconds at most; at very low rates the cap wins.
    const double seconds = std::min(std::max(2.0 / f, frames / f), 10.0);
    const double micros = seconds * 1'000'000.0;
    if (std::isnan(micros)) return 0;
    if (micros >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(micros);
}

bool decode_forward(std::optional<RationalTime> last, RationalTime target, Rational frame_rate,
                    const CostEstimates& costs) noexcept {
    if (!last || !last->rate.is_valid() || !target.rate.is_valid()) return false;
    if (compare(*last, target) >= 0) return false;
    // (target - last) in microseconds <= threshold, compared exactly; an overflow is too far.
    const i128 gap = difference_numerator(target, *last);
    i128 gap_micros = 0;
    if (__builtin_mul_overflow(gap, i128{1'000'000}, &gap_micros)) return false;
    const i128 limit = i128{forward_threshold_us(frame_rate, costs)} * target.rate.num * last->rate.num;
    if (gap_micros > limit) return false;
    return !frame_reaches(*last, target, frame_rate);
}

FrameResult VideoDecoder::frame_at(RationalTime time) {
    Impl& d = *impl_;
    const bool forward = decode_forward(d.last_timestamp, time, d.info.frame_rate, d.costs);
    const auto started = std::chrono::steady_clock::now();
    if (!forward) {
        if (auto sought = seek(time); !sought) return std::unexpected(sought.error());
    }
    std::uint64_t decoded = 0;
    std::optional<VideoFrame> frame;
    while (true) {
        auto next = next_frame();
        if (!next) return std::unexpected(next.error());
        if (!*next) return std::nullopt;
        ++decoded;
        if (frame_reaches((*next)->timestamp, time, d.info.frame_rate)) {
            frame = std::move(*next);
            break;
        }
    }
    const double elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (forward) {
        d.costs.record_forward(elapsed_ms, decoded);
    } else {
        d.costs.record_seek(elapsed_ms);
    }
    return frame;
}

FrameResult VideoDecoder::frame_near(RationalTime time) {
    Impl& d = *impl_;
    if (decode_forward(d.last_timestamp, time, d.info.frame_rate, d.costs)) {
        auto exact = frame_at(time);
        if (!exact || *exact) return exact;
    } else {
        if (auto sought = seek(time); !sought) return std::unexpected(sought.error());
        // Whatever the seek landed on will do.
        auto landed = next_frame();
        if (!landed || *landed) return landed;
    }

    // Past the end of the stream: one of the last frames before the target.
    const Rational rate = d.info.frame_rate.is_valid() ? d.info.frame_rate : Rational{30, 1};
    std::int64_t target_index = 0;
    if (time.rate.is_valid()) {
        if (time.rate == rate) {
            target_index = time.value;
        } else {
            target_index = time.rescale(rate).value;
        }
    }
    for (int k = 1; k <= kEndFallbackFrames && target_index - k >= 0; ++k) {
        const RationalTime position{to_hundred_nanos({target_index - k, rate}), kHundredNanos};
        if (auto sought = seek(position); !sought) return std::unexpected(sought.error());
        auto frame = next_frame();
        if (!frame || *frame) return frame;
    }
    return std::nullopt;
}

}  // namespace morvane::decoder
