#include "geometry/ruler.hpp"
#include "geometry/timecode.hpp"
#include "geometry/timeline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace morvane::desktop {
namespace {

using ruler::ruler_ticks;
using ruler::RulerTick;

std::vector<RulerTick> majors(const std::vector<RulerTick>& ticks) {
    std::vector<RulerTick> out;
    for (const auto& tick : ticks) {
        if (tick.major) {
            out.push_back(tick);
        }
    }
    return out;
}

TEST(RulerTicks, ThirtyFramesAtTenPixelsLabelsFramesWithinTheSecond) {
    auto ticks = ruler_ticks(0, 400, 10, 30, 1);
    // Minor every 2 frames (20 px), major every 10 frames (100 px).
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], (RulerTick{"00:00", 0, true}));
    EXPECT_EQ(ticks[1], (RulerTick{"", 20, false}));
    auto major = majors(ticks);
    ASSERT_GE(major.size(), 4u);
    EXPECT_EQ(major[1], (RulerTick{"10f", 100, true}));
    EXPECT_EQ(major[2], (RulerTick{"20f", 200, true}));
    EXPECT_EQ(major[3], (RulerTick{"00:01", 300, true}));
}

struct StepCase {
    float pixels_per_frame;
    int num, den;
    float major_spacing, minor_spacing;
    std::vector<std::string> first_labels;
};

TEST(RulerTicks, MajorAndMinorStepsAtSeveralZooms) {
    const std::vector<StepCase> cases = {
        {2, 24, 1, 96, 16, {"00:00", "00:02", "00:04"}},
        {100, 25, 1, 100, 100, {"00:00", "1f", "2f"}},
        {0.01f, 24, 1, 144, 14.4f, {"00:00", "10:00", "20:00"}},
        {0.001f, 24, 1, 172.8f, 17.28f, {"00:00", "2:00:00", "4:00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels_per_frame);
        auto ticks = ruler_ticks(0, 2000, c.pixels_per_frame, c.num, c.den);
        auto major = majors(ticks);
        ASSERT_GE(major.size(), c.first_labels.size());
        for (std::size_t i = 0; i < c.first_labels.size(); ++i) {
            EXPECT_EQ(major[i].label, c.first_labels[i]);
            EXPECT_FLOAT_EQ(major[i].x, std::round(static_cast<float>(i) * c.major_spacing));
        }
        EXPECT_NEAR(ticks[1].x - ticks[0].x, c.minor_spacing, 1.0f);
    }
}

TEST(RulerTicks, ScrolledRulerReachesPastBothEdgesAndSkipsNegativeFrames) {
    auto ticks = ruler_ticks(-500, 800, 0.5f, 30000, 1001);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().x, -50);  // the 60-pixel margin, rounded to whole steps
    EXPECT_GT(ticks.back().x, 800);
    auto unscrolled = ruler_ticks(200, 800, 1, 24, 1);
    ASSERT_FALSE(unscrolled.empty());
    EXPECT_EQ(unscrolled.front(), (RulerTick{"00:00", 200, true}));  // nothing before frame 0
}

TEST(RulerTicks, PositionsRoundHalvesAwayFromZero) {
    // 1.5 px per frame from origin 0.25: frame 1 lies at 1.75, frame 2 at 3.25; from -0.5 frame 0 is at -0.5.
    auto ticks = ruler_ticks(-0.5f, 1000, 1.5f, 60, 1);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().x, -1);
    auto positive = ruler_ticks(0.5f, 1000, 1.5f, 60, 1);
    EXPECT_EQ(positive.front().x, 1);
}

TEST(RulerTicks, StopsAtTheTickLimit) {
    // One frame per tick over a very wide ruler: the 2049th tick is never emitted.
    auto ticks = ruler_ticks(0, 1e7f, 100, 25, 1);
    EXPECT_EQ(ticks.size(), 2048u);
}

TEST(RulerTicks, InvalidInputGivesNoTicks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(ruler_ticks(0, 400, 10, 0, 0).empty());
    EXPECT_TRUE(ruler_ticks(0, 400, 10, 30, 0).empty());
    EXPECT_TRUE(ruler_ticks(0, 400, 10, -30, 1).empty());
    EXPECT_TRUE(ruler_ticks(0, 400, nan, 30, 1).empty());
    EXPECT_TRUE(ruler_ticks(0, 400, inf, 30, 1).empty());
    EXPECT_TRUE(ruler_ticks(0, 400, 0, 30, 1).empty());
    EXPECT_TRUE(ruler_ticks(0, 0, 10, 30, 1).empty());
    EXPECT_TRUE(ruler_ticks(0, nan, 10, 30, 1).empty());
    EXPECT_TRUE(ruler_ticks(nan, 400, 10, 30, 1).empty());
    // Scrolled far beyond the 64-bit frame range: no overflow, no ticks or a few.
    EXPECT_LE(ruler_ticks(-3e38f, 400, 1e-30f, 30, 1).size(), 2048u);
}

struct TimecodeCase {
    int frame, num, den;
    bool drop;
    std::string text;
};

TEST(FormatTimecode, PlainAndDropFrameTable) {
    const std::vector<TimecodeCase> cases = {
        {90, 24, 1, false, "00:00:03:18"},
        {1800, 30000, 1001, false, "00:01:00:00"},
        {0, 24, 1, false, "00:00:00:00"},
        {-1, 24, 1, false, "00:00:-1:23"},  // floor division: second -1, frame 23
        {24 * 3600 * 2 + 5, 24, 1, false, "02:00:00:05"},
        {1799, 30000, 1001, true, "00:00:59;29"},
        {1800, 30000, 1001, true, "00:01:00;02"},
        {17982, 30000, 1001, true, "00:10:00;00"},
        {107892, 30000, 1001, true, "01:00:00;00"},
        {3596, 60000, 1001, true, "00:00:59;56"},
        {3600, 60000, 1001, true, "00:01:00;04"},
        {90, 24, 1, true, "00:00:03;18"},  // no frames to drop at a whole rate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timecode::format_timecode(c.frame, c.num, c.den, c.drop), c.text)
            << c.frame << " at " << c.num << "/" << c.den;
    }
}

TEST(FormatTimecode, UnusableRateGivesEmptyText) {
    EXPECT_EQ(timecode::format_timecode(10, 0, 0, false), "");
    EXPECT_EQ(timecode::format_timecode(10, 0, 0, true), "");
    EXPECT_EQ(timecode::format_timecode(10, 30, -1, false), "");
    EXPECT_EQ(timecode::format_timecode(std::numeric_limits<std::int32_t>::min(), 30000, 1001, true).empty(), false);
}

TimelineClipRow row_at(std::int32_t start, std::int32_t duration, std::int32_t num, std::int32_t den) {
    TimelineClipRow row;
    row.start = start;
    row.duration = duration;
    row.start_rate_num = row.duration_rate_num = num;
    row.start_rate_den = row.duration_rate_den = den;
    return row;
}

TEST(SequenceLength, EndsAtTheLastClipConvertingOtherRatesUpward) {
    std::vector<TimelineTrackRow> lanes(2);
    EXPECT_EQ(timeline::sequence_length_frames(lanes, 24, 1), (timeline::SequenceLength{24, 1, 0}));
    lanes[0].clips = {row_at(10, 20, 24, 1), row_at(40, 5, 24, 1)};
    EXPECT_EQ(timeline::sequence_length_frames(lanes, 24, 1).frames, 45);
    lanes[1].clips = {row_at(0, 100, 30000, 1001)};  // 80.08 frames at 24/1
    EXPECT_EQ(timeline::sequence_length_frames(lanes, 24, 1).frames, 81);
    lanes[1].clips = {row_at(0, 0, 0, 0)};  // unusable rates add nothing
    EXPECT_EQ(timeline::sequence_length_frames(lanes, 24, 1).frames, 45);
    lanes[1].clips = {row_at(std::numeric_limits<std::int32_t>::max(), 100, 24, 1)};
    EXPECT_EQ(timeline::sequence_length_frames(lanes, 24, 1).frames, std::numeric_limits<std::int32_t>::max());
    lanes[0].clips.clear();
    lanes[1].clips = {row_at(-50, 10, 24, 1)};
    EXPECT_EQ(timeline::sequence_length_frames(lanes, 24, 1).frames, 0);
}

}  // namespace
}  // namespace morvane::desktop

namespace morvane::desktop {
namespace {

TEST(InspectorKeys, FramesValuesAndNeighbours) {
    TimelineClipRow row;
    EXPECT_TRUE(timeline::keyframe_frames(row).empty());
    row.position_keys = {{.frame = 10}};
    row.opacity_keys = {{.frame = 10}, {.frame = 4}};
    row.volume_keys = {{.frame = 99}};
    EXPECT_EQ(timeline::keyframe_frames(row), (std::vector<std::int32_t>{4, 10}));

    row.start = 10;
    row.duration = 21;
    row.volume = 0.7f;
    row.volume_keys = {
        {.easing = 2, .frame = 10, .value_x = 0}, {.frame = 20, .value_x = 1}, {.frame = 30, .value_x = 0.5f}};
    EXPECT_FLOAT_EQ(timeline::param_value_at(row.volume_keys, row.volume, row, 0), 0);
    EXPECT_FLOAT_EQ(timeline::param_value_at(row.volume_keys, row.volume, row, 999), 0.5f);
    EXPECT_FLOAT_EQ(timeline::param_value_at({}, row.volume, row, 15), 0.7f);
    EXPECT_EQ(timeline::key_state(row.volume_keys, 20), (timeline::ParamKeyState{0, 0, 30, 10, true, true}));
    EXPECT_EQ(timeline::key_state(row.volume_keys, 10), (timeline::ParamKeyState{0, 2, 20, -1, true, true}));
    EXPECT_EQ(timeline::key_state(row.volume_keys, 25), (timeline::ParamKeyState{0, 0, 30, 20, true, false}));
    EXPECT_EQ(timeline::key_state(row.volume_keys, 5), (timeline::ParamKeyState{0, 0, 10, -1, true, false}));
    EXPECT_EQ(timeline::key_state({}, 5), (timeline::ParamKeyState{}));
    row.duration = 0;  // one frame long: every frame samples the start
    EXPECT_FLOAT_EQ(timeline::param_value_at(row.volume_keys, row.volume, row, 500), 0);
}

}  // namespace
}  // namespace morvane::desktop
