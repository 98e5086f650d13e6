#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "fixtures.hpp"
#include "morvane/models/edit_helpers.hpp"
#include "morvane/models/retiming.hpp"

namespace morvane::models {
namespace {

using namespace testing;

constexpr const char* kRange = "invalid time range (negative or zero duration where positive required)";

std::optional<std::int64_t> source_tick(const Clip& clip, std::int64_t t) {
    const auto mapped = clip.source_time(at(t)).value();
    return mapped ? std::optional(mapped->value) : std::nullopt;
}

// Both parts together show what the clip showed, frame for frame (within `tolerance` ticks where
// a speed ramp's rounding is involved).
void expect_same_pictures(const Clip& whole, const Clip& left, const Clip& right, std::int64_t tolerance,
                          const char* name) {
    for (std::int64_t t = whole.timeline.start.value; t < whole.timeline.end_tick(); ++t) {
        const Clip& part = t < right.timeline.start.value ? left : right;
        const auto expected = source_tick(whole, t);
        const auto got = source_tick(part, t);
        ASSERT_TRUE(expected && got) << name << " at " << t;
        EXPECT_LE(std::llabs(*expected - *got), tolerance) << name << " at " << t;
    }
}

// Video lane: clip 1 at [100, 148) showing film [100, 148).
struct SplitTest : ::testing::Test {
    Project project = edit_project();

    void SetUp() override { place_media(project, kVideo, 1, 100, 48, 100); }
    Clip& subject() { return *project.timeline.clip(ClipId{1}); }
};

TEST_F(SplitTest, MediaRangesFollowTheClipsOwnMapping) {
    const struct {
        const char* name;
        Rational speed;
        bool reversed;
        std::int64_t source_length;
        const char* ramp;  // a speed ramp preset, or none
        std::int64_t cut;
        TimeRange left;  // expected media ranges, unless a ramp is involved
        TimeRange right;
    } cases[] = {
        {"forward", {1, 1}, false, 48, nullptr, 110, span(100, 10), span(110, 38)},
        {"reversed", {1, 1}, true, 48, nullptr, 110, span(138, 10), span(100, 38)},
        {"double speed", {2, 1}, false, 96, nullptr, 110, span(100, 20), span(120, 76)},
        {"double speed reversed", {2, 1}, true, 96, nullptr, 110, span(176, 20), span(100, 76)},
        {"ramp", {1, 1}, false, 96, "ramp_up", 120, {}, {}},
        {"ramp reversed", {1, 1}, true, 96, "hero", 130, {}, {}},
    };
    for (const auto& c : cases) {
        Project p = project;
        Clip& clip = *p.timeline.clip(ClipId{1});
        clip.speed = c.speed;
        clip.reversed = c.reversed;
        clip.content.media()->source.duration = at(c.source_length);
        if (c.ramp != nullptr) {
            clip.speed_curve = ScalarParam::keyframed(SpeedRamp::preset(c.ramp).value());
        }
        const Clip whole = clip;
        const ClipId right_id = p.split_clip(ClipId{1}, at(c.cut)).value();
        const Clip& left = *p.clip(ClipId{1});
        const Clip& right = *p.clip(right_id);
        EXPECT_EQ(left.timeline, span(100, c.cut - 100)) << c.name;
        EXPECT_EQ(right.timeline, span(c.cut, 148 - c.cut)) << c.name;
        EXPECT_EQ(p.timeline.track_of_clip(right_id), kVideo) << c.name;
        const TimeRange& left_source = left.content.media()->source;
        const TimeRange& right_source = right.content.media()->source;
        EXPECT_EQ(left_source.duration.value + right_source.duration.value, c.source_length) << c.name;
        if (c.ramp == nullptr) {
            EXPECT_EQ(left_source, c.left) << c.name;
            EXPECT_EQ(right_source, c.right) << c.name;
            EXPECT_TRUE(left.speed_curve.is_constant() && right.speed_curve.is_constant()) << c.name;
            expect_same_pictures(whole, left, right, 0, c.name);
        } else {
            const auto curves = retiming::split_speed_ramp(whole.speed_curve, (c.cut - 100) / 48.0).value();
            EXPECT_EQ(left.speed_curve, curves.first) << c.name;
            EXPECT_EQ(right.speed_curve, curves.second) << c.name;
            expect_same_pictures(whole, left, right, 1, c.name);
        }
    }
}

TEST_F(SplitTest, PartsShareTheClipsSettings) {
    Clip& clip = subject();
    clip.link = 9;
    clip.fade_in = 4;
    clip.fade_out = 6;
    clip.effects.push_back(EffectInstance{"vignette", {}});
    clip.effects[0].params.insert("amount", ScalarParam::keyframed({{25, 0.2f}, {40, 0.9f}}));
    clip.transform.opacity = ScalarParam::keyframed({{5, 0.0f}, {30, 1.0f}});
    clip.volume = ScalarParam::keyframed({{5, 0.5f}});
    clip.filter = Filter{"warm", 0.5f};
    const Clip whole = clip;

    const ClipId right_id = project.split_clip(ClipId{1}, at(120)).value();
    EXPECT_GT(right_id.value, 999u);
    Clip left = *project.clip(ClipId{1});
    Clip right = *project.clip(right_id);
    EXPECT_EQ(left.link, 9u);
    EXPECT_FALSE(right.link);
    EXPECT_EQ(left.fade_in, 4);
    EXPECT_EQ(left.fade_out, 0);
    EXPECT_EQ(right.fade_in, 0);
    EXPECT_EQ(right.fade_out, 6);
    EXPECT_EQ(left.transform, whole.transform);  // clip-local ticks from the same start
    EXPECT_EQ(right.transform.opacity, ScalarParam::keyframed({{-15, 0.0f}, {10, 1.0f}}));
    EXPECT_EQ(right.volume, ScalarParam::keyframed({{-15, 0.5f}}));
    EXPECT_EQ(*right.effects[0].params.get("amount"), ScalarParam::keyframed({{5, 0.2f}, {20, 0.9f}}));

    // Apart from placement, media range, link, fades and keyframes, both parts are the clip.
    for (Clip* part : {&left, &right}) {
        part->id = whole.id;
        part->timeline = whole.timeline;
        part->content = whole.content;
        part->link = whole.link;
        part->fade_in = whole.fade_in;
        part->fade_out = whole.fade_out;
        part->transform = whole.transform;
        part->volume = whole.volume;
        part->effects = whole.effects;
        EXPECT_EQ(*part, whole);
    }
}

TEST_F(SplitTest, FreezeFramesAndGeneratedClips) {
    Clip& frozen = subject();
    frozen.freeze_frame = true;
    frozen.content.media()->source = span(130, 1);
    const ClipId right = project.split_clip(ClipId{1}, at(101)).value();
    EXPECT_EQ(project.clip(ClipId{1})->content.media()->source, span(130, 1));
    EXPECT_EQ(project.clip(right)->content.media()->source, span(130, 1));

    Generator box = shape();
    box.get_if<Generator::Shape>()->width = ScalarParam::keyframed({{0, 100.0f}, {30, 200.0f}});
    place(project, kSticker, generated_clip(2, box, 0, 40));
    const ClipId box_right = project.split_clip(ClipId{2}, at(10)).value();
    EXPECT_EQ(project.clip(ClipId{2})->content.generated()->get_if<Generator::Shape>()->width,
              ScalarParam::keyframed({{0, 100.0f}, {30, 200.0f}}));
    EXPECT_EQ(project.clip(box_right)->content.generated()->get_if<Generator::Shape>()->width,
              ScalarParam::keyframed({{-10, 100.0f}, {20, 200.0f}}));
}

TEST_F(SplitTest, Refusals) {
    Project single = project;
    single.timeline.clip(ClipId{1})->content.media()->source.duration = at(1);
    Project missing_media = project;
    missing_media.timeline.clip(ClipId{1})->content.media()->media = MediaId{55};
    Project far_keyframe = project;
    far_keyframe.timeline.clip(ClipId{1})->transform.scale =
        ScalarParam::keyframed({{std::numeric_limits<std::int64_t>::min() + 5, 1.0f}});
    Project ramped = project;
    ramped.timeline.clip(ClipId{1})->speed_curve = ScalarParam::keyframed({{0, 1.0f}, {21, 2.0f}, {1000, 1.0f}});
    const struct {
        const char* name;
        const Project& fixture;
        std::uint64_t clip;
        RationalTime cut;
        std::string message;
    } cases[] = {
        {"unknown clip", project, 99, at(0, {30, 1}), "unknown clip: ClipId#99"},
        {"rate", project, 1, at(110, {30, 1}),
         "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
        {"at the start", project, 1, at(100), kRange},
        {"at the end", project, 1, at(148), kRange},
        {"outside", project, 1, at(20), kRange},
        {"one-tick media range", single, 1, at(110), kRange},
        {"missing media", missing_media, 1, at(110), "unknown media: MediaId#55"},
        {"keyframe shift overflows", far_keyframe, 1, at(110), "time arithmetic overflow"},
        {"ramp keyframe at the cut", ramped, 1, at(101),
         "invalid parameter: speed-ramp keyframe is too close to the split boundary"},
    };
    for (const auto& c : cases) {
        Project p = c.fixture;
        const auto result = p.split_clip(ClipId{c.clip}, c.cut);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message(), c.message) << c.name;
        EXPECT_EQ(p, c.fixture) << c.name;
    }
}

Clip with_rules(std::int64_t duration, std::int64_t fade_in, std::int64_t fade_out, const char* in, const char* out,
                const char* combo) {
    Clip clip = media_clip(1, 0, duration);
    clip.fade_in = fade_in;
    clip.fade_out = fade_out;
    if (in != nullptr) clip.animation_in = AnimationRef{in};
    if (out != nullptr) clip.animation_out = AnimationRef{out};
    if (combo != nullptr) clip.animation_combo = AnimationRef{combo};
    return clip;
}

Clip sticker_clip(const Generator& generator) { return generated_clip(1, generator, 0, 100); }

TEST(SplitRules, FirstBrokenRuleWins) {
    const std::string fade_in = "invalid parameter: cannot split inside a clip's fade-in";
    const std::string entrance = "invalid parameter: split would retime the clip's entrance animation";
    const std::string exit = "invalid parameter: split would retime the clip's exit animation";
    const struct {
        const char* name;
        Clip clip;
        std::int64_t left;
        Rational rate;
        std::optional<std::string> message;
    } cases[] = {
        {"at the fade-in's end", with_rules(48, 12, 0, nullptr, nullptr, nullptr), 12, k24, std::nullopt},
        {"inside the fade-in", with_rules(48, 12, 0, nullptr, nullptr, nullptr), 11, k24, fade_in},
        {"inside the fade-out", with_rules(48, 0, 12, nullptr, nullptr, nullptr), 37, k24,
         "invalid parameter: cannot split inside a clip's fade-out"},
        {"fade before animation", with_rules(100, 12, 0, "fade_in", nullptr, nullptr), 11, k24, fade_in},
        {"entrance keeps half a second", with_rules(100, 0, 0, "fade_in", nullptr, nullptr), 24, k24, std::nullopt},
        {"entrance shortened", with_rules(100, 0, 0, "fade_in", nullptr, nullptr), 23, k24, entrance},
        {"exit keeps half a second", with_rules(100, 0, 0, nullptr, "fade_out", nullptr), 76, k24, std::nullopt},
        {"exit shortened", with_rules(100, 0, 0, nullptr, "fade_out", nullptr), 77, k24, exit},
        {"short clip entrance", with_rules(10, 0, 0, "zoom_in", nullptr, nullptr), 5, k24, entrance},
        {"entrance keeps half a second at 98/1",
         with_rules(200, 0, 0, "fade_in", nullptr, nullptr),
         98,
         {98, 1},
         std::nullopt},
        {"entrance shortened at 98/1", with_rules(200, 0, 0, "fade_in", nullptr, nullptr), 97, {98, 1}, entrance},
        {"combo on the phase", with_rules(100, 0, 0, "fade_in", "fade_out", "pulse"), 48, k24, std::nullopt},
        {"combo off the phase", with_rules(100, 0, 0, nullptr, nullptr, "pulse"), 25, k24,
         "invalid parameter: cannot split a combo-animated clip away from its 24-tick phase boundary"},
        {"combo at 29.97", with_rules(100, 0, 0, nullptr, nullptr, "pulse"), 30, {30000, 1001}, std::nullopt},
        {"combo off 29.97",
         with_rules(100, 0, 0, nullptr, nullptr, "pulse"),
         24,
         {30000, 1001},
         "invalid parameter: cannot split a combo-animated clip away from its 30-tick phase boundary"},
        {"animated sticker", sticker_clip(Generator{Generator::Sticker{"star_spin"}}), 50, k24,
         "invalid parameter: cannot split an animated sticker without an animation-time offset"},
        {"still sticker", sticker_clip(Generator{Generator::Sticker{"star"}}), 50, k24, std::nullopt},
        {"sticker not built in", sticker_clip(Generator{Generator::Sticker{"custom"}}), 50, k24, std::nullopt},
        {"lottie", sticker_clip(Generator{Generator::Lottie{"/a.json", 100, 100}}), 50, k24,
         "invalid parameter: cannot split a Lottie clip without an animation-time offset"},
    };
    for (const auto& c : cases) {
        const std::int64_t right = c.clip.timeline.duration.value - c.left;
        const auto result = helpers::check_split_rules(c.clip, c.left, right, c.rate);
        if (c.message) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error().message(), *c.message) << c.name;
        } else {
            EXPECT_TRUE(result) << c.name << ": " << result.error().message();
        }
    }
}

// At 98/1 half a second is exactly 49 ticks, so a cut 98 ticks in keeps the entrance whole.
TEST(SplitAtOddRates, AnEntranceOfExactlyHalfASecondStays) {
    Project project = Project::make("odd rate", 98, 1).value();
    project.timeline.push_track(Track::make(kSticker, TrackKind::Sticker, "Sticker"));
    raise_id_counter(ClipId{999});
    const Rational rate{98, 1};
    Clip clip = Clip::make(ClipId{1}, ClipSource{shape()}, span(0, 200, rate));
    clip.animation_in = AnimationRef{"fade_in"};
    ASSERT_TRUE(project.timeline.insert_clip(kSticker, std::move(clip)));

    const auto right = project.split_clip(ClipId{1}, at(98, rate));
    ASSERT_TRUE(right) << right.error().message();
    EXPECT_EQ(project.clip(ClipId{1})->timeline, span(0, 98, rate));
    EXPECT_EQ(project.clip(*right)->timeline, span(98, 102, rate));
}

TEST_F(SplitTest, AnimationsFollowTheirEnds) {
    const struct {
        const char* name;
        const char* in;
        const char* out;
        const char* combo;
        std::int64_t duration;
        std::int64_t cut;
        bool left_in, left_out, right_in, right_out;
    } cases[] = {
        {"entrance and exit", "fade_in", "fade_out", nullptr, 100, 150, true, false, false, true},
        {"with a combo", "fade_in", "fade_out", "pulse", 96, 148, true, true, true, true},
    };
    for (const auto& c : cases) {
        Project p = project;
        Clip& clip = *p.timeline.clip(ClipId{1});
        clip = with_rules(c.duration, 0, 0, c.in, c.out, c.combo);
        clip.timeline = span(100, c.duration);
        clip.content.media()->source = span(0, c.duration);
        const ClipId right = p.split_clip(ClipId{1}, at(c.cut)).value();
        const Clip& l = *p.clip(ClipId{1});
        const Clip& r = *p.clip(right);
        EXPECT_EQ(l.animation_in.has_value(), c.left_in) << c.name;
        EXPECT_EQ(l.animation_out.has_value(), c.left_out) << c.name;
        EXPECT_EQ(r.animation_in.has_value(), c.right_in) << c.name;
        EXPECT_EQ(r.animation_out.has_value(), c.right_out) << c.name;
        EXPECT_EQ(l.animation_combo, r.animation_combo) << c.name;
    }
}

}  // namespace
}  // namespace morvane::models
