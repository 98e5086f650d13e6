#include "morvane/decoder/frames_by_time.hpp"
#include "morvane/decoder/video_decoder.hpp"
#include "video_media.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using morvane::decoder::CostEstimates;
using morvane::decoder::decode_forward;
using morvane::decoder::forward_threshold_us;
using morvane::decoder::frame_reaches;
using morvane::decoder::kHundredNanos;
using morvane::decoder::OutputMode;
using morvane::decoder::Rational;
using morvane::decoder::RationalTime;
using morvane::decoder::VideoDecoder;
using morvane::decoder::testing::TempFolder;

namespace {

constexpr Rational k30{30, 1};

RationalTime ns100(std::int64_t value) { return {value, kHundredNanos}; }
RationalTime frame(std::int64_t index) { return {index, k30}; }

TEST(FramesByTimeRules, WhenAFrameReachesATime) {
    struct Case {
        RationalTime frame, target;
        Rational rate;
        bool expected;
    };
    const Case cases[] = {
        {ns100(1'000'000), ns100(1'000'000), k30, true},
        {ns100(1'000'001), ns100(1'000'000), k30, true},
        {ns100(999'999), ns100(1'000'000), k30, true},   // one unit early
        {ns100(999'998), ns100(1'000'000), k30, false},  // two units early
        {ns100(333'333), frame(1), k30, true},           // 1/30 s is 333,333.3 units
        {ns100(333'332), frame(1), k30, false},
        {ns100(999'999), ns100(1'000'000), Rational{0, 0}, true},  // an unusable rate drops only the half-frame part
        {ns100(10), RationalTime{1'050, {1'000'000'000, 1}}, k30, true},   // 50 ns early
        {ns100(10), RationalTime{1'101, {1'000'000'000, 1}}, k30, false},  // 101 ns early
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame_reaches(c.frame, c.target, c.rate), c.expected)
            << c.frame.value << " vs " << c.target.value << "/" << c.target.rate.num;
    }
}

TEST(FramesByTimeRules, ForwardWindowFollowsTheCosts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Rational rate;
        CostEstimates costs;
        std::int64_t expected;
    };
    const Case cases[] = {
        {k30, {300.0, 10.0}, 1'000'000},               // 30 frames at 30 fps
        {k30, {1.0, 10.0}, 66'666},                    // cheap seeks: two frame durations
        {k30, {10'000.0, 1.0}, 10'000'000},            // slow seeks: capped at ten seconds
        {Rational{0, 1}, {300.0, 10.0}, 1'000'000},    // unusable rate counts as 30
        {Rational{1, 10}, {300.0, 10.0}, 10'000'000},  // two frames of 10 s each exceed the cap
        {k30, {nan, 10.0}, 66'666},                    // a ratio that is not a number counts as 0
        {Rational{30000, 1001}, {300.0, 10.0}, 1'001'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forward_threshold_us(c.rate, c.costs), c.expected) << c.rate.num << "/" << c.rate.den;
    }
}

TEST(FramesByTimeRules, ForwardOnlyAheadOfTheLastFrameAndWithinTheWindow) {
    const CostEstimates costs;
    struct Case {
        std::optional<RationalTime> last;
        RationalTime target;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, frame(5), false},
        {ns100(0), frame(1), true},
        {ns100(0), frame(30), true},  // exactly one second ahead
        {ns100(0), frame(31), false},
        {ns100(1'000'000), frame(3), false},        // behind
        {ns100(999'999), ns100(1'000'000), false},  // already reached: seek back to it
        {RationalTime{0, {0, 1}}, frame(1), false},
        {ns100(std::numeric_limits<std::int64_t>::min()), ns100(std::numeric_limits<std::int64_t>::max()), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_forward(c.last, c.target, k30, costs), c.expected) << c.target.value;
    }
}

class FramesByTime : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clip_ = morvane::decoder::testing::cached(
            morvane::decoder::testing::picture("160x120", "30", 2) + "-c:v libx264 -preset ultrafast -g 15",
            "clip.mp4");
    }
    void SetUp() override {
        auto opened = VideoDecoder::open(clip_, OutputMode::Cpu);
        ASSERT_TRUE(opened) << opened.error().message();
        decoder_.emplace(std::move(*opened));
    }

    // The index of the frame answered for a time, or -1 for none.
    std::int64_t at(RationalTime time, bool near = false) {
        auto result = near ? decoder_->frame_near(time) : decoder_->frame_at(time);
        EXPECT_TRUE(result) << result.error().message();
        if (!result || !*result) return -1;
        return std::llround(double((*result)->timestamp.value) * 30.0 / 1e7);
    }

    static std::string clip_;
    std::optional<VideoDecoder> decoder_;
};

std::string FramesByTime::clip_;

TEST_F(FramesByTime, TheNextFrameDecodesForwardAndTheSameTimeSeeksBack) {
    EXPECT_EQ(at(frame(10)), 10);  // first request: a seek
    const double seek_cost = decoder_->seek_cost_ms();
    EXPECT_NE(seek_cost, 300.0);
    EXPECT_EQ(decoder_->frame_cost_ms(), 10.0);

    EXPECT_EQ(at(frame(11)), 11);  // one frame on: forward, no seek
    EXPECT_EQ(decoder_->seek_cost_ms(), seek_cost);
    const double frame_cost = decoder_->frame_cost_ms();
    EXPECT_NE(frame_cost, 10.0);

    EXPECT_EQ(at(frame(11)), 11);  // the same time again: the frame is gone, so seek back
    EXPECT_NE(decoder_->seek_cost_ms(), seek_cost);
    EXPECT_EQ(decoder_->frame_cost_ms(), frame_cost);

    // Less than 100 ns after the last frame: the same frame again.
    auto last = decoder_->frame_at(frame(20));
    ASSERT_TRUE(last && *last);
    const RationalTime just_after{(*last)->timestamp.value * 100 + 50, {1'000'000'000, 1}};
    auto again = decoder_->frame_at(just_after);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ((*again)->timestamp, (*last)->timestamp);
}

TEST_F(FramesByTime, PastTheEndOnlyNearFindsAFrameWithinEightFrames) {
    EXPECT_EQ(at(frame(59)), 59);
    EXPECT_EQ(at(frame(61)), -1);
    const std::int64_t near = at(frame(67), true);  // eight frames after the last one
    EXPECT_GE(near, 45);
    EXPECT_LE(near, 59);
    EXPECT_EQ(at(frame(200), true), -1);
    EXPECT_EQ(at(frame(30), true), 30);  // a seek lands on the key frame at 1 s
    EXPECT_EQ(at(frame(37), true), 37);  // forward from there when within reach
}

}  // namespace
