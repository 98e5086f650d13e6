#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.hpp"
#include "morvane/models/retiming.hpp"

namespace morvane::models {
namespace {

using namespace testing;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Video lane: 1 [0, 48), 2 [60, 80), freeze frame 5 [100, 110). Text 3 on the text lane, song 4
// on the audio lane.
struct AudioTest : ::testing::Test {
    Project project = edit_project();

    void SetUp() override {
        place_media(project, kVideo, 1, 0, 48);
        place_media(project, kVideo, 2, 60, 20, 100);
        place(project, kText, generated_clip(3, text(), 0, 30));
        place_media(project, kAudio, 4, 0, 48, 0, kSong).timeline = span(0, 24);
        place_media(project, kVideo, 5, 100, 10).freeze_frame = true;
        project.timeline.clip(ClipId{1})->volume = ScalarParam::keyframed({{0, 0.5f}, {40, 1.0f}});
    }
    const Clip& clip(std::uint64_t id) const { return *project.clip(ClipId{id}); }
};

TEST_F(AudioTest, AudioSettingsRefusals) {
    const char* volume = "invalid parameter: volume must be between 0 and 10";
    const auto audio = [](std::uint64_t id, std::optional<float> v, RationalTime in, RationalTime out) {
        return [=](Project& p) { return p.set_clip_audio(ClipId{id}, v, in, out); };
    };
    expect_refusals(
        project,
        {
            {"volume above 10", audio(99, 10.5f, at(0, {30, 1}), at(0)), volume},
            {"negative volume", audio(1, -0.1f, at(0), at(0)), volume},
            {"volume not a number", audio(1, kNan, at(0), at(0)), volume},
            {"infinite volume", audio(1, kInf, at(0), at(0)), volume},
            {"fade-in rate before the clip", audio(99, 1.0f, at(0, {30, 1}), at(0)), mismatch(k24, {30, 1})},
            {"fade-out rate", audio(99, std::nullopt, at(0), at(0, {25, 1})), mismatch(k24, {25, 1})},
            {"unknown clip", audio(99, std::nullopt, at(0), at(0)), "unknown clip: ClipId#99"},
            {"generated clip", audio(3, std::nullopt, at(0), at(0)),
             "invalid parameter: volume requires a media-backed clip"},
            {"negative fade-in", audio(1, std::nullopt, at(-1), at(-1)), "invalid parameter: fade_in must be \u2265 0"},
            {"fade-in past the clip", audio(1, std::nullopt, at(49), at(-1)),
             "invalid parameter: fade_in (49 ticks) is longer than the clip (48 ticks)"},
            {"negative fade-out", audio(1, std::nullopt, at(48), at(-1)),
             "invalid parameter: fade_out must be \u2265 0"},
            {"fade-out past the clip", audio(4, std::nullopt, at(0), at(25)),
             "invalid parameter: fade_out (25 ticks) is longer than the clip (24 ticks)"},
            {"beats on a generated clip", [](Project& p) { return outcome(p.set_clip_beats(ClipId{3}, {1})); },
             "invalid parameter: beats require a media-backed clip"},
            {"beats on an unknown clip", [](Project& p) { return outcome(p.set_clip_beats(ClipId{99}, {})); },
             "unknown clip: ClipId#99"},
            {"pitch on a generated clip", [](Project& p) { return p.set_clip_pitch(ClipId{3}, false); },
             "invalid parameter: pitch lock requires a media-backed clip"},
            {"denoise on a generated clip", [](Project& p) { return outcome(p.set_denoise(ClipId{3}, true)); },
             "invalid parameter: noise reduction requires a media-backed clip"},
            {"role on a video lane", [](Project& p) { return p.set_audio_role(ClipId{1}, AudioRole::Music); },
             "track TrackId#101 (Video) cannot hold this clip"},
            {"role on an unknown clip", [](Project& p) { return p.set_audio_role(ClipId{99}, std::nullopt); },
             "unknown clip: ClipId#99"},
        });
}

TEST_F(AudioTest, AudioSettings) {
    // No volume keeps the keyframed one; fades as long as the clip pass, even together.
    ASSERT_TRUE(project.set_clip_audio(ClipId{1}, std::nullopt, at(48), at(48)));
    EXPECT_EQ(clip(1).volume, ScalarParam::keyframed({{0, 0.5f}, {40, 1.0f}}));
    EXPECT_EQ(clip(1).fade_in, 48);
    EXPECT_EQ(clip(1).fade_out, 48);
    ASSERT_TRUE(project.set_clip_audio(ClipId{1}, 10.0f, at(0), at(0)));
    EXPECT_EQ(clip(1).volume, ScalarParam::constant(10.0f));
    EXPECT_EQ(clip(1).fade_in, 0);
    ASSERT_TRUE(project.set_clip_audio(ClipId{5}, 0.0f, at(2), at(3)));  // a freeze frame is media-backed
    EXPECT_EQ(clip(5).volume, ScalarParam::constant(0.0f));

    project.timeline.clip(ClipId{1})->content.media()->source = span(0, 100);
    EXPECT_EQ(project.set_clip_beats(ClipId{1}, {30, 10, 10, 500, 100, -1, 99}).value(), std::vector<std::int64_t>{});
    EXPECT_EQ(clip(1).beats, (std::vector<std::int64_t>{10, 30, 99}));
    EXPECT_EQ(project.set_clip_beats(ClipId{1}, {}).value(), (std::vector<std::int64_t>{10, 30, 99}));
    EXPECT_TRUE(clip(1).beats.empty());

    ASSERT_TRUE(project.set_clip_pitch(ClipId{5}, false));
    EXPECT_FALSE(clip(5).preserve_pitch);
    EXPECT_EQ(project.set_denoise(ClipId{1}, true).value(), false);
    const Project before = project;
    EXPECT_EQ(project.set_denoise(ClipId{1}, true).value(), true);
    EXPECT_EQ(project, before);

    ASSERT_TRUE(project.set_audio_role(ClipId{4}, AudioRole::Voiceover));
    EXPECT_EQ(clip(4).audio_role, AudioRole::Voiceover);
    ASSERT_TRUE(project.set_audio_role(ClipId{4}, std::nullopt));
    EXPECT_FALSE(clip(4).audio_role);
}

TEST_F(AudioTest, SpeedRefusals) {
    const char* positive = "invalid parameter: speed must be positive";
    Project damaged = project;
    damaged.timeline.clip(ClipId{2})->speed = Rational{0, 1};
    expect_refusals(
        damaged,
        {
            {"zero numerator",
             [](Project& p) {
                 return p.set_clip_speed(ClipId{99}, {0, 1}, false);
             },
             positive},
            {"zero denominator",
             [](Project& p) {
                 return p.set_clip_speed(ClipId{1}, {1, 0}, false);
             },
             positive},
            {"negative",
             [](Project& p) {
                 return p.set_clip_speed(ClipId{1}, {-2, -1}, false);
             },
             positive},
            {"unknown clip",
             [](Project& p) {
                 return p.set_clip_speed(ClipId{99}, {2, 1}, false);
             },
             "unknown clip: ClipId#99"},
            {"freeze frame",
             [](Project& p) {
                 return p.set_clip_speed(ClipId{5}, {2, 1}, false);
             },
             "invalid parameter: freeze-frame clips cannot be retimed"},
            {"generated clip",
             [](Project& p) {
                 return p.set_clip_speed(ClipId{3}, {2, 1}, false);
             },
             "invalid parameter: speed requires a media-backed clip"},
            {"runs into the next clip",
             [](Project& p) {
                 return p.set_clip_speed(ClipId{1}, {1, 2}, true);
             },
             "clip overlaps an existing clip on TrackId#101"},
            {"curve tick past the end",
             [](Project& p) {
                 return p.set_speed_curve(ClipId{99}, ScalarParam::keyframed({{0, 1.0f}, {1001, 1.0f}}));
             },
             "invalid parameter: speed ramp keyframe tick 1001 is outside 0..=1000"},
            {"curve tick before the start",
             [](Project& p) {
                 return p.set_speed_curve(ClipId{1}, ScalarParam::keyframed({{-1, 1.0f}}));
             },
             "invalid parameter: speed ramp keyframe tick -1 is outside 0..=1000"},
            {"curve keyframes unsorted",
             [](Project& p) {
                 return p.set_speed_curve(ClipId{1}, ScalarParam::keyframed({{5, 1.0f}, {5, 2.0f}}));
             },
             "invalid parameter: keyframes must be strictly sorted by tick"},
            {"curve value", [](Project& p) { return p.set_speed_curve(ClipId{1}, ScalarParam::constant(0.01f)); },
             "invalid parameter: speed ramp value 0.01 must be within 0.05..=100"},
            {"curve on an unknown clip", [](Project& p) { return p.set_speed_curve(ClipId{99}, std::nullopt); },
             "unknown clip: ClipId#99"},
            {"curve on a freeze frame", [](Project& p) { return p.set_speed_curve(ClipId{5}, std::nullopt); },
             "invalid parameter: freeze-frame clips cannot use speed curves"},
            {"curve on a generated clip", [](Project& p) { return p.set_speed_curve(ClipId{3}, std::nullopt); },
             "invalid parameter: speed ramps require a media-backed clip"},
            {"curve runs into the next clip",
             [](Project& p) { return p.set_speed_curve(ClipId{1}, ScalarParam::constant(0.5f)); },
             "clip overlaps an existing clip on TrackId#101"},
            {"curve on a stored zero speed", [](Project& p) { return p.set_speed_curve(ClipId{2}, std::nullopt); },
             positive},
        });
}

TEST_F(AudioTest, RetimedLength) {
    project.timeline.push_track(Track::make(TrackId{120}, TrackKind::Video, "B"));
    const ScalarParam none = ScalarParam::constant(1.0f);
    const ScalarParam mean_one = ScalarParam::keyframed({{0, 0.5f}, {1000, 1.5f}});
    const struct {
        std::int64_t source;
        Rational source_rate;
        Rational speed;
        ScalarParam curve;
        std::int64_t length;
    } cases[] = {
        {48, k24, {2, 1}, none, 24},
        {48, k24, {1, 2}, none, 96},
        {48, k24, {3, 1}, none, 16},
        {48, k24, {1000, 1}, none, 1},
        {50, k24, {3, 1}, none, 16},      // without a curve the division truncates
        {50, k24, {3, 1}, mean_one, 17},  // with one it rounds
        {48, k24, {1, 1}, ScalarParam::constant(2.0f), 24},
        {96, {48, 1}, {1, 1}, none, 48},
        {3, {48, 1}, {1, 1}, none, 2},
        {48, k24, {4, 2}, none, 24},
    };
    for (const auto& c : cases) {
        Clip clip = media_clip(7, 0, 10);
        clip.content.media()->source = span(0, c.source, c.source_rate);
        EXPECT_EQ(project.retimed_duration(clip, c.speed, c.curve).value(), c.length)
            << c.source << " at " << c.speed.num << "/" << c.speed.den;
    }

    Clip& roomy = place_media(project, TrackId{120}, 7, 1000, 48);
    roomy.speed_curve = ScalarParam::keyframed(SpeedRamp::preset("hero").value());
    roomy.content.media()->source = span(0, 48);
    roomy.timeline.start = at(1000);
    ASSERT_TRUE(project.set_clip_speed(ClipId{7}, {4, 2}, true));
    EXPECT_EQ(clip(7).speed, (Rational{4, 2}));  // stored as given
    EXPECT_TRUE(clip(7).reversed);
    EXPECT_EQ(clip(7).timeline, span(1000, 27));  // 48 ÷ (2 × 0.9), rounded
    EXPECT_EQ(clip(7).speed_curve, ScalarParam::keyframed(SpeedRamp::preset("hero").value()));

    ASSERT_TRUE(project.set_speed_curve(ClipId{7}, std::nullopt));  // back to the constant speed's length
    EXPECT_EQ(clip(7).speed_curve, ScalarParam::constant(1.0f));
    EXPECT_EQ(clip(7).timeline, span(1000, 24));
    ASSERT_TRUE(project.set_speed_curve(ClipId{7}, ScalarParam::keyframed({{0, 1.0f}, {1000, 3.0f}})));
    EXPECT_EQ(clip(7).timeline, span(1000, 12));
    EXPECT_TRUE(clip(7).reversed);
    // Shortening never overlaps.
    ASSERT_TRUE(project.set_clip_speed(ClipId{1}, {2, 1}, false));
    EXPECT_EQ(clip(1).timeline, span(0, 24));
}

}  // namespace
}  // namespace morvane::models
