// Seconds to ticks, ranges, keyframe positions, speeds and look values as the command checks
// convert them, with the exact refusal of each fault.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "morvane/ai/validate_time.hpp"
#include "validate_fixture.hpp"

namespace morvane::ai {
namespace {

using models::Rational;
using testing::fixture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

template <class T>
std::string refusal(const Checked<T>& result) {
    return result ? std::string("accepted") : result.error();
}

TEST(SecondsToTime, RoundsHalvesAwayFromZeroAtTheRate) {
    struct Case {
        double seconds;
        Rational rate;
        std::int64_t ticks;
    };
    const std::vector<Case> cases = {
        {1.0, {30000, 1001}, 30},
        {1.0 / 48, {24, 1}, 1},
        {-1.0 / 48, {24, 1}, -1},
        {0.4375, {24, 1}, 11},
        {-0.4375, {24, 1}, -11},
        {2.5, {24, 1}, 60},
        {0.02, {24, 1}, 0},
        {-0.0, {24, 1}, 0},
        {9007199254740992.0, {1, 1}, 9007199254740992},
        {-9007199254740992.0, {1, 1}, -9007199254740992},
    };
    for (const Case& c : cases) {
        const auto time = seconds_to_time(c.seconds, c.rate, "at");
        ASSERT_TRUE(time.has_value()) << c.seconds << ": " << time.error();
        EXPECT_EQ(*time, (models::RationalTime{c.ticks, c.rate})) << c.seconds;
    }
}

TEST(SecondsToTime, RefusesWhatIsNotFiniteOrBeyondTwoToTheFiftyThree) {
    struct Case {
        double seconds;
        Rational rate;
        std::string field;
        std::string refusal;
    };
    const std::string thousand_zeros = "1" + std::string(300, '0');
    const std::vector<Case> cases = {
        {kNaN, {24, 1}, "start", "start must be a finite number"},
        {kInf, {24, 1}, "at", "at must be a finite number"},
        {-kInf, {24, 1}, "from", "from must be a finite number"},
        {1e300, {24, 1}, "start", "start of " + thousand_zeros + "s is out of range"},
        {1e15, {24, 1}, "delta", "delta of 1000000000000000s is out of range"},
        {-1e15, {24, 1}, "delta", "delta of -1000000000000000s is out of range"},
        {9007199254740994.0, {1, 1}, "at", "at of 9007199254740994s is out of range"},
        // Degenerate media rates: 0/0 makes the count NaN, n/0 infinite. Neither becomes an integer.
        {1.5, {0, 0}, "source_start", "source_start of 1.5s is out of range"},
        {2.0, {25, 0}, "source_duration", "source_duration of 2s is out of range"},
        {-2.0, {25, 0}, "source_duration", "source_duration of -2s is out of range"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(seconds_to_time(c.seconds, c.rate, c.field)), c.refusal) << c.seconds;
    }
}

TEST(SecondsToTime, NumbersInRefusalsAreShortestAndPlain) {
    EXPECT_EQ(number_text(150.0), "150");
    EXPECT_EQ(number_text(-0.0), "-0");
    EXPECT_EQ(number_text(kNaN), "NaN");
    EXPECT_EQ(number_text(-kInf), "-inf");
    EXPECT_EQ(number_text(0.1f), "0.1");
    EXPECT_EQ(number_text(1e-7), "0.0000001");
    EXPECT_EQ(three_decimals(2.5), "2.500");
    EXPECT_EQ(three_decimals(1.04), "1.040");
    EXPECT_EQ(signed_four_decimals(0.01), "+0.0100");
    EXPECT_EQ(signed_four_decimals(-1.0), "-1.0000");
}

TEST(NotNegative, ZeroNegativeZeroAndNaNPass) {
    EXPECT_TRUE(check_not_negative(0.0, "at").has_value());
    EXPECT_TRUE(check_not_negative(-0.0, "at").has_value());
    EXPECT_TRUE(check_not_negative(kNaN, "at").has_value());
    EXPECT_EQ(check_not_negative(-0.5, "at").error(), "at must not be negative (got -0.5s)");
}

TEST(TimelineRange, StartThenDurationThenConversion) {
    const models::Project& project = fixture();
    const auto range = timeline_range(-0.0, 0.01, project);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(*range, (models::TimeRange{{0, {24, 1}}, {1, {24, 1}}}));
    EXPECT_EQ(refusal(timeline_range(-1, -5, project)), "start must not be negative (got -1s)");
    EXPECT_EQ(refusal(timeline_range(1, 0, project)), "duration must be positive (got 0s)");
    EXPECT_EQ(refusal(timeline_range(1, -0.0, project)), "duration must be positive (got -0s)");
    EXPECT_EQ(refusal(timeline_range(1, kNaN, project)), "duration must be a finite number");
    EXPECT_EQ(refusal(timeline_range(kInf, 1, project)), "start must be a finite number");
    EXPECT_EQ(refusal(timeline_range(1, 1e300, project)),
              "duration of 1" + std::string(300, '0') + "s is out of range");
}

TEST(MediaRange, BoundedByTheMediaAtItsOwnRate) {
    const models::Project& project = fixture();
    const models::MediaSource& footage = *project.media(testing::kFootage);  // 250 ticks at 25/1
    const auto placed = media_range(9, 1.01, 1.5, "start", footage, project);
    ASSERT_TRUE(placed.has_value()) << placed.error();
    EXPECT_EQ(placed->source, (models::TimeRange{{225, {25, 1}}, {25, {25, 1}}}));
    EXPECT_EQ(placed->start, (models::RationalTime{36, {24, 1}}));
    EXPECT_TRUE(media_range(9, 1, 0, "at", footage, project).has_value());
    EXPECT_EQ(media_range(0, 0.001, 0, "at", footage, project)->source.duration.value, 1);

    struct Case {
        double source_start, source_duration, position;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {9, 1.04, 0, "source range 9.000s + 1.040s exceeds media 3 which is 10.000s long"},
        {-1, 0, -1, "source_start must not be negative (got -1s)"},
        {0, 0, -1, "source_duration must be positive (got 0s)"},
        {0, 1, -2, "start must not be negative (got -2s)"},
        {kNaN, 1, 0, "source_start must be a finite number"},
        {0, kInf, 0, "source_duration must be a finite number"},
        {0, 1, 1e300, "start of 1" + std::string(300, '0') + "s is out of range"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(media_range(c.source_start, c.source_duration, c.position, "start", footage, project)),
                  c.refusal);
    }
    EXPECT_EQ(refusal(media_range(0, 1, -2, "at", footage, project)), "at must not be negative (got -2s)");
}

TEST(MediaRange, ADegenerateMediaRateIsRefusedNotConverted) {
    const models::Project& project = fixture();
    models::MediaSource broken = *project.media(testing::kFootage);
    broken.frame_rate = {0, 0};
    EXPECT_EQ(refusal(media_range(1, 2, 0, "start", broken, project)), "source_start of 1s is out of range");
    broken.frame_rate = {25, 0};
    EXPECT_EQ(refusal(media_range(0, 2, 0, "start", broken, project)), "source_start of 0s is out of range");
    EXPECT_EQ(refusal(media_range(3, 2, 0, "start", broken, project)), "source_start of 3s is out of range");
}

TEST(KeyframeTime, InsideTheClipFromItsStartToBeforeItsEnd) {
    const models::Project& project = fixture();
    const models::Clip& clip = *project.clip(testing::kVideoClip);  // ticks 48 to 96
    EXPECT_EQ(keyframe_time(2, clip, project)->value, 48);
    EXPECT_EQ(keyframe_time(3.97, clip, project)->value, 95);
    EXPECT_EQ(refusal(keyframe_time(3.98, clip, project)),
              "keyframe position 3.980s is outside clip 5 (2.000s to 4.000s)");
    EXPECT_EQ(refusal(keyframe_time(4, clip, project)),
              "keyframe position 4.000s is outside clip 5 (2.000s to 4.000s)");
    EXPECT_EQ(refusal(keyframe_time(1.9, clip, project)),
              "keyframe position 1.900s is outside clip 5 (2.000s to 4.000s)");
    EXPECT_EQ(refusal(keyframe_time(kNaN, clip, project)), "at must be a finite number");
}

TEST(SpeedRatio, HundredthsReduced) {
    struct Case {
        double speed;
        Rational ratio;
    };
    for (const Case& c : std::vector<Case>{
             {0.05, {1, 20}}, {100, {100, 1}}, {0.054, {1, 20}}, {1.5, {3, 2}}, {0.333, {33, 100}}, {2, {2, 1}}}) {
        const auto ratio = speed_ratio(c.speed);
        ASSERT_TRUE(ratio.has_value()) << c.speed;
        EXPECT_EQ(*ratio, c.ratio) << c.speed;
    }
    EXPECT_EQ(speed_ratio(0.0499).error(), "speed must be between 0.05 and 100 (got 0.0499)");
    EXPECT_EQ(speed_ratio(150).error(), "speed must be between 0.05 and 100 (got 150)");
    EXPECT_EQ(speed_ratio(kNaN).error(), "speed must be between 0.05 and 100 (got NaN)");
}

TEST(LookValues, RangesThenTheModelsOwnChecks) {
    EXPECT_EQ(*adjustment_value(-1, "contrast"), -1.0f);
    EXPECT_EQ(adjustment_value(1.5, "brightness").error(), "brightness must be between -1 and 1 (got 1.5)");
    EXPECT_EQ(adjustment_value(kNaN, "exposure").error(), "exposure must be between -1 and 1 (got NaN)");

    EXPECT_EQ(*mask_from_wire({WireMaskKind::Heart, std::nullopt, std::nullopt}),
              (models::Mask{models::MaskKind::Heart, 0.0f, false}));
    EXPECT_EQ(mask_from_wire({WireMaskKind::Circle, 1.5, true}).error(),
              "mask feather must be between 0 and 1 (got 1.5)");

    EXPECT_EQ(*chroma_from_wire({{0, 255, 0}, std::nullopt, 0.5}), (models::ChromaKey{{0, 255, 0}, 0.0f, 0.5f}));
    EXPECT_EQ(chroma_from_wire({{0, 255, 0}, 2, 5}).error(), "chroma strength must be between 0 and 1 (got 2)");
    EXPECT_EQ(chroma_from_wire({{0, 255, 0}, 1, -0.5}).error(), "chroma shadow must be between 0 and 1 (got -0.5)");

    EXPECT_EQ(*filter_from_wire({"noir", std::nullopt}), (models::Filter{"noir", 0.8f}));
    EXPECT_EQ(*filter_from_wire({"noir", 1}), (models::Filter{"noir", 1.0f}));
    EXPECT_EQ(filter_from_wire({"noir", 1.01}).error(), "filter intensity must be between 0 and 1 (got 1.01)");
    EXPECT_EQ(filter_from_wire({"sepia", std::nullopt}).error(),
              "unknown filter 'sepia'; available filters: vivid, warm, cool, mono, fade, chrome, noir, sunset, forest, "
              "berry");
}

TEST(GeneratorFromWire, NewContentTakesTheDefaults) {
    const models::Generator text = generator_from_wire({WireGenerator::Text{"Hi"}}, nullptr);
    models::TextStyle defaults;
    defaults.size = 90.0f;
    defaults.fill = {255, 255, 255, 255};
    defaults.line_spacing = 1.2f;
    defaults.align_h = models::TextAlignH::Center;
    defaults.align_v = models::TextAlignV::Middle;
    defaults.wrap = true;
    EXPECT_EQ(text, (models::Generator{models::Generator::Text{"Hi", defaults}}));

    const models::Generator shape =
        generator_from_wire({WireGenerator::Shape{WireShape::Ellipse, {1, 2, 3, 4}, std::nullopt, 80.0f}}, nullptr);
    models::Generator::Shape expected;
    expected.shape = models::ShapeKind{models::ShapeKind::Ellipse{}};
    expected.rgba = models::ColorParam::constant({1, 2, 3, 4});
    expected.width = models::ScalarParam::constant(200.0f);
    expected.height = models::ScalarParam::constant(80.0f);
    EXPECT_EQ(shape, models::Generator{expected});

    EXPECT_EQ(generator_from_wire({WireGenerator::Solid{{9, 8, 7, 6}}}, nullptr),
              (models::Generator{models::Generator::SolidColor{{9, 8, 7, 6}}}));
}

}  // namespace
}  // namespace morvane::ai
