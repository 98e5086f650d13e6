#include "morvane/render/export_audio.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render_media.hpp"

namespace morvane::render {
namespace {

using namespace testing;

// Two seconds of constant sound, `left` and `right`.
std::string steady(const std::string& left, const std::string& right, const std::string& seconds = "2") {
    return media_folder().ffmpeg(
        "-f lavfi -i aevalsrc='" + left + "|" + right + "':s=48000:d=" + seconds + " -c:a pcm_f32le",
        "steady_" + left + "_" + right + "_" + seconds + ".wav");
}

// Two seconds whose sample n is n / 96000 on both channels.
std::string ramp() {
    return media_folder().ffmpeg("-f lavfi -i aevalsrc='t/2|t/2':s=48000:d=2 -c:a pcm_f32le", "ramp.wav");
}

struct Mix {
    Board board;
    TrackId audio = board.lane(TrackKind::Audio);

    MediaId sound(const std::string& path, std::int64_t ticks = 48) {
        return board.media(path, 0, 0, ticks, false, true);
    }
    Clip& clip(MediaId media, std::int64_t start, std::int64_t duration, std::int64_t from = 0) {
        return board.video(audio, media, start, duration, from);
    }
    std::vector<float> block(std::int64_t start, std::size_t frames) {
        auto plan = MixPlan::build(board.project);
        EXPECT_TRUE(plan);
        std::vector<float> out(2 * frames, 7.0f);
        auto mixed = plan->mix_block(start, out);
        EXPECT_TRUE(mixed) << mixed.error().message();
        return out;
    }
};

TEST(MixPlan, TicksBecomeSampleFrames) {
    EXPECT_EQ(sample_frames(48, 24, 1), 96000);
    EXPECT_EQ(sample_frames(1, 30000, 1001), 1601);
    EXPECT_EQ(sample_frames(-1, 30, 1), -1600);
    EXPECT_EQ(sample_frames(5, 0, 1), 0);
    EXPECT_EQ(sample_frames(5, 24, -1), 0);
    EXPECT_EQ(sample_frames(std::numeric_limits<std::int64_t>::max(), 1, 1), std::numeric_limits<std::int64_t>::max());
}

TEST(MixPlan, OnlyAudibleMediaClipsContribute) {
    Mix m;
    const MediaId sound = m.sound(steady("0.25", "0.25"));
    const MediaId silent_file = m.board.media(plain_video("red"), 64, 36, 48, false, false);
    const TrackId muted = m.board.lane(TrackKind::Audio);
    m.board.project.timeline.track(muted)->muted = true;
    const TrackId video = m.board.lane(TrackKind::Video);
    const TrackId text = m.board.lane(TrackKind::Text);

    m.clip(sound, 0, 4).freeze_frame = true;
    m.clip(sound, 4, 4).reversed = true;
    m.clip(sound, 8, 4).volume = ScalarParam::constant(0.0f);
    m.board.video(muted, sound, 0, 4);
    m.board.video(video, silent_file, 0, 4);
    m.board.generated(text, words("hello"), 4, 4);
    // A video clip whose sound was extracted onto an audio lane is heard there only.
    Clip& picture = m.board.video(video, sound, 12, 4);
    picture.link = 9;
    Clip& extracted = m.clip(sound, 12, 4);
    extracted.link = 9;
    // A missing media id.
    m.clip(sound, 20, 4).content = ClipSource{ClipSource::Media{MediaId{999}, span(0, 4)}};
    auto plan = MixPlan::build(m.board.project);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->sources().size(), 1u);
    EXPECT_EQ(plan->sources()[0].timeline_start, 24000);

    // Without the extracted clip the video clip's own sound is heard; without both, nothing.
    m.board.project.timeline.unindex_clip(extracted.id);
    plan = MixPlan::build(m.board.project);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->sources().size(), 1u);
    EXPECT_EQ(plan->sources()[0].timeline_start, 24000);
    m.board.project.timeline.unindex_clip(picture.id);
    EXPECT_FALSE(MixPlan::build(m.board.project));
}

TEST(MixPlan, ABlockMixesOnlyWhereTheClipLies) {
    Mix m;
    m.clip(m.sound(steady("0.25", "-0.5")), 48, 48);
    const auto out = m.block(95000, 2000);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2 * 999 + 1], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 1000], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 1999 + 1], -0.5f);
}

TEST(MixPlan, GainsAndFadesScaleAndTheSumIsClipped) {
    Mix m;
    const MediaId loud = m.sound(steady("0.75", "-0.75"));
    Clip& faded = m.clip(loud, 0, 48);
    faded.volume = ScalarParam::constant(0.5f);
    faded.fade_in = 24;  // one second: 48000 frames
    auto out = m.block(0, 48000);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[2 * 24000], 0.75f * 0.5f * 0.5f, 1e-6);
    EXPECT_NEAR(out[2 * 36000 + 1], -0.75f * 0.5f * 0.75f, 1e-6);

    // Two clips at full volume overlap: 1.5 is clipped to 1.
    const TrackId second = m.board.lane(TrackKind::Audio);
    m.board.video(second, loud, 24, 24);
    faded.volume = ScalarParam::constant(1.0f);
    faded.fade_in = 0;
    out = m.block(48000, 100);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
}

TEST(MixPlan, RetimedClipsReadTheirSourceFasterOrAlongTheCurve) {
    Mix m;
    const MediaId media = m.sound(ramp());
    Clip& fast = m.clip(media, 0, 12);
    fast.speed = Rational{2, 1};
    auto out = m.block(0, 1024);
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{500}, std::size_t{1023}}) {
        EXPECT_NEAR(out[2 * k], float(2 * k) / 96000.0f, 1e-5) << k;
    }
    // A curve rising from 1 to 3 covers t + t * t of its area 2 by the fraction t of the clip: at
    // the middle, 3/8 of the source range.
    fast.speed = Rational{1, 1};
    fast.speed_curve = ScalarParam::keyframed({{0, 1.0f, {}}, {1000, 3.0f, {}}});
    out = m.block(12000, 2);
    EXPECT_NEAR(out[0], 0.375f * 24000.0f / 96000.0f, 1e-4);
}

TEST(MixPlan, AFileShorterThanItsClipEndsInSilence) {
    Mix m;
    m.clip(m.sound(steady("0.5", "0.5", "0.5"), 48), 0, 48);
    auto plan = MixPlan::build(m.board.project);
    ASSERT_TRUE(plan);
    std::vector<float> out(2 * 30000);
    ASSERT_TRUE(plan->mix_block(0, out));
    EXPECT_FLOAT_EQ(out[2 * 23999], 0.5f);
    EXPECT_EQ(out[2 * 24000], 0.0f);
    EXPECT_TRUE(plan->sources()[0].exhausted);
    ASSERT_TRUE(plan->mix_block(30000, out));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
}

TEST(MixPlan, NotANumberBecomesSilence) {
    Mix m;
    m.clip(m.sound(media_folder().ffmpeg("-f lavfi -i aevalsrc='0/0|0.5':s=48000:d=1 -c:a pcm_f32le", "nan.wav")), 0,
           24);
    const auto out = m.block(0, 10);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
}

TEST(MixPlan, AnUnreadableSourceNamesTheStepAndThePath) {
    Mix m;
    const std::string path = media_folder().write("not_audio.wav", "this is no sound");
    m.clip(m.sound(path), 0, 24);
    auto plan = MixPlan::build(m.board.project);
    ASSERT_TRUE(plan);
    std::vector<float> out(200);
    auto mixed = plan->mix_block(0, out);
    ASSERT_FALSE(mixed);
    EXPECT_EQ(mixed.error().kind(), decoder::DecodeError::Kind::Decode);
    EXPECT_TRUE(mixed.error().message().starts_with("decode failed: open audio source " + path + ": "))
        << mixed.error().message();
}

}  // namespace
}  // namespace morvane::render
