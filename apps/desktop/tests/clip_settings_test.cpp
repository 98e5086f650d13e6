#include "edit_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::EditHarness;
using desktop::testing::LogCapture;
using desktop::testing::logged;
using models::ClipId;
using models::TrackKind;

class Retiming : public ::testing::Test, public EditHarness {
protected:
    // A video clip on the main lane linked to its sound on an audio lane, both 48 ticks.
    ClipId video{};
    ClipId sound{};
    models::TrackId audio{};
    void SetUp() override {
        audio = lane(TrackKind::Audio);
        video = clip(main(), 0, 48);
        sound = clip(audio, 0, 48);
        link_clips({video, sound});
    }
};

TEST_F(Retiming, ASpeedChangeRetimesTheLinkedGroupInOneStepOrOnlyTheClipWithoutLinkage) {
    const std::size_t steps = engine.history().undo_steps().size();
    LogCapture log("morvane_desktop::preview_worker::clip_retime");
    dispatch(c::SetClipSpeed{id(video), 2, 1, false});
    EXPECT_TRUE(logged(log, "info retimed clip clip_id=" + id(video) + " num=2 den=1 reversed=false clips=2"));
    EXPECT_EQ(at(video).timeline.duration.value, 24);
    EXPECT_EQ(at(sound).timeline.duration.value, 24);
    EXPECT_EQ(engine.history().undo_steps().size(), steps + 1);

    linkage = false;
    dispatch(c::SetClipSpeed{id(video), 1, 1, false});
    EXPECT_EQ(at(video).timeline.duration.value, 48);
    EXPECT_EQ(at(sound).timeline.duration.value, 24);
}

TEST_F(Retiming, WhenAPartnerCannotTakeTheSpeedTheGroupIsRolledBackAndPublished) {
    clip(audio, 60, 10);  // slowed to half speed the sound would run into it
    const std::string before = text();
    LogCapture log("morvane_desktop::preview_worker::clip_retime");
    dispatch(c::SetClipSpeed{id(video), 1, 2, false});
    EXPECT_TRUE(logged(log, "error set clip speed failed: "));
    EXPECT_TRUE(logged(log, "clip_id=" + id(sound)));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(published(), 1u);
}

TEST_F(Retiming, ReverseFlipsTheDirectionOfTheWholeGroup) {
    dispatch(c::ReverseClip{id(video)});
    EXPECT_TRUE(at(video).reversed);
    EXPECT_TRUE(at(sound).reversed);
}

TEST_F(Retiming, ASpeedCurvePointIsClampedAndKeepsItsTickAndEasing) {
    linkage = false;
    const std::vector<models::Keyframe<float>> ramp{{0, 1.0f, models::Easing::ease_in()},
                                                    {500, 2.0f, models::Easing::linear()},
                                                    {1000, 1.0f, models::Easing::linear()}};
    dispatch(c::SetSpeedCurve{id(video), ramp});
    ASSERT_EQ(at(video).speed_curve.keyframes().size(), 3u);

    struct Case {
        float sent;
        float stored;
    };
    for (const Case& row : {Case{0.01f, 0.05f}, Case{250.0f, 100.0f}, Case{3.0f, 3.0f}}) {
        dispatch(c::SetSpeedCurvePoint{id(video), 0, row.sent});
        const auto& first = at(video).speed_curve.keyframes().front();
        EXPECT_EQ(first.value, row.stored) << row.sent;
        EXPECT_EQ(first.tick, 0);
        EXPECT_EQ(first.easing, models::Easing::ease_in());
    }

    LogCapture log("morvane_desktop::preview_worker::clip_retime");
    const std::string before = text();
    dispatch(c::SetSpeedCurvePoint{id(video), 3, 2.0f});
    dispatch(c::SetSpeedCurvePoint{id(sound), 0, 2.0f});
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "warning set-speed-curve-point ignored: index out of range clip_id=" + id(video) + " index=3",
                  "warning set-speed-curve-point ignored: index out of range clip_id=" + id(sound) + " index=0"}));
    EXPECT_EQ(text(), before);

    dispatch(c::SetSpeedCurve{id(video), std::nullopt});
    EXPECT_TRUE(logged(log, "info set speed ramp clip_id=" + id(video) + " points=0 clips=1"));
    EXPECT_FALSE(at(video).has_speed_curve());
}

class ClipAudio : public Retiming {};

TEST_F(ClipAudio, VolumeAndFadesGoToTheClipThatCarriesTheSoundWithFadesInTicks) {
    LogCapture log("morvane_desktop::preview_worker::clip_audio");
    dispatch(c::SetClipAudio{id(video), 0.5f, 0.5f, -1.0f});
    EXPECT_TRUE(logged(log, "clips=1"));
    EXPECT_EQ(at(sound).fade_in, 12) << "half a second at 24 per second";
    EXPECT_EQ(at(sound).fade_out, 0) << "a negative fade is none";
    EXPECT_EQ(at(video).fade_in, 0) << "the video's sound went to the audio lane";
    EXPECT_EQ(published(), 1u);
}

TEST_F(ClipAudio, AVolumeOfTwelveIsRolledBackAndStillPublished) {
    const std::string before = text();
    LogCapture log("morvane_desktop::preview_worker::clip_audio");
    dispatch(c::SetClipAudio{id(sound), 12.0f, 0, 0});
    EXPECT_TRUE(logged(log, "error set clip audio failed: "));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(published(), 1u);
}

TEST_F(ClipAudio, RefusedDuckingAndBeatsChangeNothingAndPublishNothing) {
    const models::TrackId voice_lane = lane(TrackKind::Audio);
    ASSERT_TRUE(edit_helpers::apply_edit(engine, engine::cmd::SetTrackDuckSource{voice_lane, true}));
    const ClipId touching = clip(voice_lane, 48, 10);  // starts where the music ends
    const ClipId music = sound;
    const std::string before = text();
    LogCapture log("morvane_desktop::preview_worker::clip_audio");
    dispatch(c::DuckUnderVoice{id(music)});
    EXPECT_TRUE(logged(log, "warning duck-under-voice: no voice-lane clips overlap the selected music"));

    ASSERT_TRUE(edit_helpers::apply_edit(engine, engine::cmd::MoveClip{touching, voice_lane, {40, k24}}));
    const std::string moved = text();
    dispatch(c::DuckUnderVoice{id(music)});
    EXPECT_TRUE(logged(log, "error duck under voice failed: unsupported on this build: "));
    dispatch(c::DetectBeats{id(music)});
    EXPECT_TRUE(logged(log, "error detect beats failed: unsupported on this build: "));
    const ClipId title = text_clip(lane(TrackKind::Text), 0, 10);
    const std::string with_title = text();
    dispatch(c::ClearBeats{id(title)});
    EXPECT_TRUE(logged(log, "error clear beats failed: "));
    EXPECT_EQ(text(), with_title);
    EXPECT_NE(before, moved);
    EXPECT_EQ(published(), 0u);
}

class ClipLook : public ::testing::Test, public EditHarness {};

TEST_F(ClipLook, ACropOutsideTheFrameIsRefusedWithoutPublishing) {
    const ClipId a = clip(main(), 0, 48);
    const std::string before = text();
    LogCapture log("morvane_desktop::preview_worker::clip_look");
    dispatch(c::SetClipCrop{id(a), 0.6f, 0.0f, 0.6f, 1.0f, false, false});
    EXPECT_TRUE(logged(log, "error set clip crop failed: "));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(published(), 0u);

    dispatch(c::SetClipCrop{id(a), 0.1f, 0.1f, 0.5f, 0.5f, true, false});
    EXPECT_EQ(at(a).crop, (models::CropRect{0.1f, 0.1f, 0.5f, 0.5f}));
    EXPECT_EQ(published(), 1u);
}

TEST_F(ClipLook, FilterIdsAreTrimmedAndIntensitiesClampedAndCommitsEndTheLiveLook) {
    const ClipId a = clip(main(), 0, 48);
    engine.set_look_override(engine::LookOverride{std::nullopt, a, {0.5f, 0, 0, 0, 0}});
    dispatch(c::SetClipFilter{id(a), "  warm \t", -0.5f});
    EXPECT_FALSE(engine.look_override().has_value());
    ASSERT_TRUE(at(a).filter.has_value());
    EXPECT_EQ(*at(a).filter, (models::Filter{"warm", 0.0f}));
    dispatch(c::SetClipFilter{id(a), "warm", std::numeric_limits<float>::infinity()});
    EXPECT_EQ(at(a).filter->intensity, 0.0f);
    dispatch(c::SetClipFilter{id(a), "   ", 0.5f});
    EXPECT_FALSE(at(a).filter.has_value());

    engine.set_look_override(engine::LookOverride{std::nullopt, a, {0.5f, 0, 0, 0, 0}});
    dispatch(c::SetClipAdjust{"not-an-id", {}});
    EXPECT_FALSE(engine.look_override().has_value()) << "even an ignored commit ends the live look";
    dispatch(c::SetClipAdjust{id(a), {3.0f, -3.0f, 0.2f, 0, 0}});
    EXPECT_EQ(at(a).adjust, (models::ColorAdjustments{1.0f, -1.0f, 0.2f, 0, 0}));
}

TEST_F(ClipLook, CanvasLutAndAnimationsTakeTheirValuesAsSent) {
    const ClipId a = clip(main(), 0, 48);
    LogCapture log("morvane_desktop::preview_worker::clip_look");
    dispatch(c::SetCanvasSettings{9, {10, 20, 30}});
    EXPECT_TRUE(logged(log, "info set canvas settings aspect=auto background=[10, 20, 30]"));
    EXPECT_EQ(engine.project().timeline.canvas.background, (std::array<std::uint8_t, 3>{10, 20, 30}));

    engine.set_look_override(engine::LookOverride{std::nullopt, a, {}});
    dispatch(c::SetClipLut{id(a), " /luts/teal.cube", 1.5f});
    ASSERT_TRUE(at(a).lut.has_value());
    EXPECT_EQ(*at(a).lut, (models::Lut{" /luts/teal.cube", 1.0f}));
    EXPECT_TRUE(engine.look_override().has_value()) << "a LUT leaves the live look alone";
    dispatch(c::SetClipLut{id(a), "", 0.5f});
    EXPECT_FALSE(at(a).lut.has_value());

    dispatch(c::SetClipAnimation{id(a), "In", "fade"});
    EXPECT_TRUE(logged(log, "error set-clip-animation ignored: unknown slot slot=In"));
}

}  // namespace
