#include "edit_test_support.hpp"
#include "preview_worker/handlers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::EditHarness;
using desktop::testing::LogCapture;
using desktop::testing::logged;
using models::ClipId;
using models::ParamTarget;
using models::TrackKind;

class LiveOverrides : public ::testing::Test, public EditHarness {
protected:
    std::optional<models::TrackId> stickers;
    ClipId solid(std::int64_t start = 0, std::int64_t length = 48) {
        if (!stickers) {
            stickers = lane(TrackKind::Sticker);
        }
        auto added = edit_helpers::add_clip(
            engine, *stickers, models::ClipSource{models::Generator{models::Generator::SolidColor{{200, 10, 10, 255}}}},
            length, start);
        EXPECT_TRUE(added.has_value()) << added.error();
        return *added;
    }
};

TEST_F(LiveOverrides, ALookOverrideIsStoredClampedAndReplacesTheOneBefore) {
    const ClipId a = solid();
    const ClipId b = solid(48);
    const std::uint64_t revision = engine.revision();
    dispatch(c::LookOverride{id(a), "warm", 0, 1.7f, {0.5f, 0, 0, 0, 0}});
    dispatch(c::LookOverride{id(b),
                             "  \t",
                             0,
                             std::numeric_limits<float>::quiet_NaN(),
                             {-3.0f, 2.0f, std::numeric_limits<float>::infinity(), 0.25f, 0}});
    ASSERT_TRUE(engine.look_override().has_value());
    EXPECT_EQ(engine.look_override()->clip, b) << "only the second clip keeps an override";
    EXPECT_FALSE(engine.look_override()->filter.has_value()) << "a blank preset id means no filter";
    EXPECT_EQ(engine.look_override()->adjust, (models::ColorAdjustments{-1.0f, 1.0f, 0.0f, 0.25f, 0.0f}));

    dispatch(c::LookOverride{id(b), " warm ", 0, 1.7f, {}});
    ASSERT_TRUE(engine.look_override()->filter.has_value());
    EXPECT_EQ(*engine.look_override()->filter, (engine::LookOverride::FilterStrength{"warm", 1.0f}));
    EXPECT_EQ(engine.revision(), revision) << "a live value is no edit";
    EXPECT_EQ(published(), 0u);
    EXPECT_EQ(ui->frames.size(), 3u) << "each look preview shows its frame";

    dispatch(c::ClearPreviewOverride{0});
    EXPECT_FALSE(engine.look_override().has_value()) << "the preview ended without a commit";
}

TEST_F(LiveOverrides, AnOverrideEndsWithItsGestureOrWhenAnotherClipIsTaken) {
    const ClipId a = solid();
    const ClipId b = solid(48);
    models::TransformSample moved;
    moved.position_x = 0.25f;
    {
        WorkerContext context = ctx();
        overrides::transform_override(context, c::TransformOverride{id(a), 0, moved});
    }
    ASSERT_TRUE(engine.transform_override.has_value());
    dispatch(c::EndTransformGesture{});
    EXPECT_FALSE(engine.transform_override.has_value()) << "the drag ended without a commit";

    {
        WorkerContext context = ctx();
        overrides::transform_override(context, c::TransformOverride{id(a), 0, moved});
    }
    dispatch(c::GeneratorOverride{id(a), models::Generator{models::Generator::SolidColor{{0, 0, 255, 255}}}, 0});
    EXPECT_TRUE(engine.transform_override.has_value()) << "the same clip keeps both";
    dispatch(c::LookOverride{id(b), "", 60, 0, {0.1f, 0, 0, 0, 0}});
    EXPECT_FALSE(engine.transform_override.has_value());
    EXPECT_FALSE(engine.preview_override().has_value());
    EXPECT_TRUE(engine.look_override().has_value());

    LogCapture log("morvane_desktop::preview_worker::overrides");
    dispatch(c::LookOverride{"abc", "", 0, 0, {}});
    EXPECT_TRUE(logged(log, "error look override ignored: unparsable clip id clip=abc"));
    EXPECT_EQ(engine.look_override()->clip, b) << "the previous override stays";
}

TEST_F(LiveOverrides, GestureSpritesAreOfferedForPlainLayersAndNeverForText) {
    const ClipId plain = solid();
    const ClipId title = text_clip(lane(TrackKind::Text), 0, 48);
    LogCapture log("morvane_desktop::preview_worker::render", spdlog::level::debug);

    dispatch(c::BeginTransformGesture{id(title), 5});
    EXPECT_FALSE(gesture_active);
    EXPECT_EQ(ui->sprite_clears, 1) << "sprite mode is cleared even when no gesture was on";
    EXPECT_TRUE(logged(log, "debug text gesture using live frame preview"));

    dispatch(c::BeginTransformGesture{"999", 5});
    EXPECT_TRUE(logged(log, "debug gesture sprite unavailable; using override path clip_id=999"));
    EXPECT_FALSE(gesture_active);

    dispatch(c::BeginTransformGesture{id(plain), 5});
    EXPECT_TRUE(gesture_active);
    EXPECT_EQ(ui->sprite_posts, 1);

    dispatch(c::GestureFrame{5});
    EXPECT_FALSE(gesture_active);
    EXPECT_EQ(ui->frames.size(), 1u);

    ui->refusal = "the event loop is gone";
    dispatch(c::BeginTransformGesture{id(plain), 5});
    EXPECT_FALSE(gesture_active) << "a refused post leaves the override path";
}

TEST_F(LiveOverrides, FitAndFillCommitTheScaleThatCoversTheCanvas) {
    ASSERT_TRUE(edit_helpers::apply_edit(engine, engine::cmd::SetCanvas{models::CanvasAspect::Tall9x16, {0, 0, 0}}));
    const ClipId wide = clip(main(), 0, 48);  // the media entry is 64 x 36: 16:9 like 1920 x 1080
    models::TransformSample off_centre;
    off_centre.position_x = 0.3f;
    off_centre.rotation = 15.0f;
    ASSERT_TRUE(edit_helpers::apply_edit(
        engine, engine::cmd::SetClipTransform{wide, off_centre, models::RationalTime{0, k24}}));

    dispatch(c::FitFill{id(wide), 10, true});
    const models::TransformSample filled = at(wide).transform.sample(10);
    EXPECT_NEAR(filled.scale, 256.0 / 81.0, 1e-4);
    EXPECT_EQ(filled.position_x, 0.0f);
    EXPECT_EQ(filled.rotation, 15.0f);
    dispatch(c::FitFill{id(wide), 10, false});
    EXPECT_EQ(at(wide).transform.sample(10).scale, 1.0f);
    EXPECT_EQ(published(), 2u);

    LogCapture log("morvane_desktop::preview_worker::overrides");
    dispatch(c::FitFill{"4242", 10, true});
    EXPECT_TRUE(logged(log, "error fit/fill ignored: unknown clip or degenerate content clip_id=4242"));
    EXPECT_EQ(published(), 2u);
}

class KeyframeEdits : public LiveOverrides {
protected:
    void key(ClipId clip, std::int64_t tick, ParamTarget target, models::ParamValue value) {
        dispatch(c::SetParamKeyframe{id(clip), tick, std::move(target), std::move(value), models::Easing::linear()});
    }
    template <class V>
    static std::vector<std::int64_t> ticks(const models::Param<V>& param) {
        std::vector<std::int64_t> found;
        for (const auto& keyframe : param.keyframes()) {
            found.push_back(keyframe.tick);
        }
        return found;
    }
};

TEST_F(KeyframeEdits, RetimingAMarkerMovesEveryTransformKeyframeThereInOneStep) {
    const ClipId a = solid(100, 100);
    key(a, 110, {ParamTarget::Scale{}}, 2.0f);
    key(a, 120, {ParamTarget::Scale{}}, 3.0f);
    key(a, 110, {ParamTarget::Position{}}, models::Vec2{0.1f, 0.2f});
    key(a, 130, {ParamTarget::AnchorPoint{}}, models::Vec2{0.0f, 0.0f});
    const std::size_t steps = engine.history().undo_steps().size();
    const std::size_t before = published();

    LogCapture log("morvane_desktop::preview_worker::overrides");
    dispatch(c::RetimeKeyframes{id(a), 110, 110});
    EXPECT_TRUE(log.lines().empty()) << "equal ticks change nothing";
    dispatch(c::RetimeKeyframes{id(a), 110, 120});
    EXPECT_EQ(ticks(at(a).transform.scale), (std::vector<std::int64_t>{20}));
    EXPECT_EQ(at(a).transform.scale.keyframes().front().value, 2.0f) << "the moved keyframe replaced the one there";
    EXPECT_EQ(ticks(at(a).transform.position), (std::vector<std::int64_t>{20}));
    EXPECT_EQ(engine.history().undo_steps().size(), steps + 1);
    EXPECT_EQ(published(), before + 1);

    dispatch(c::Undo{});
    EXPECT_EQ(ticks(at(a).transform.scale), (std::vector<std::int64_t>{10, 20}));
    EXPECT_EQ(at(a).transform.scale.keyframes().back().value, 3.0f);
    EXPECT_EQ(ticks(at(a).transform.position), (std::vector<std::int64_t>{10}));

    dispatch(c::RetimeKeyframes{id(a), 130, 140});
    EXPECT_TRUE(logged(log, "error retime-keyframes ignored: no keyframes at tick"));
    dispatch(c::RemoveKeyframes{id(a), 130});
    EXPECT_TRUE(logged(log, "error remove-keyframes ignored: no keyframes at tick"));
    EXPECT_EQ(ticks(at(a).transform.anchor_point), (std::vector<std::int64_t>{30})) << "the anchor keyframe stays";
}

TEST_F(KeyframeEdits, RemovingAMarkerRemovesItsKeyframesInOneStep) {
    const ClipId a = solid(0, 100);
    key(a, 40, {ParamTarget::Position{}}, models::Vec2{0.1f, 0.2f});
    key(a, 40, {ParamTarget::Scale{}}, 2.0f);
    key(a, 40, {ParamTarget::Rotation{}}, 30.0f);
    const std::string before_text = text();
    const std::size_t steps = engine.history().undo_steps().size();
    dispatch(c::RemoveKeyframes{id(a), 40});
    EXPECT_TRUE(at(a).transform.scale.keyframes().empty());
    EXPECT_TRUE(at(a).transform.rotation.keyframes().empty());
    EXPECT_TRUE(at(a).transform.position.keyframes().empty());
    EXPECT_EQ(engine.history().undo_steps().size(), steps + 1);
    dispatch(c::Undo{});
    EXPECT_EQ(text(), before_text);
}

TEST_F(KeyframeEdits, SetTransformBumpsTheKeyframeEpochOnlyForAnimatedClipsAndPublishesFailures) {
    const ClipId still = solid(0, 50);
    const ClipId animated = solid(50, 50);
    key(animated, 60, {ParamTarget::Opacity{}}, 0.5f);
    models::TransformSample sample;
    sample.position_x = 0.1f;
    dispatch(c::SetTransform{id(still), 10, sample});
    EXPECT_EQ(ui->keyframe_epochs, 0);
    dispatch(c::SetTransform{id(animated), 60, sample});
    EXPECT_EQ(ui->keyframe_epochs, 1);

    LogCapture log("morvane_desktop::preview_worker::overrides");
    const std::size_t before = published();
    const std::size_t frames = ui->frames.size();
    sample.scale = 0.0f;
    dispatch(c::SetTransform{id(still), 10, sample});
    EXPECT_TRUE(logged(log, "error set transform failed: "));
    EXPECT_EQ(published(), before + 1) << "a refused transform still publishes";
    EXPECT_EQ(ui->frames.size(), frames + 1) << "and the frame is rendered";

    dispatch(c::SetParamKeyframe{"77", 3, {ParamTarget::Scale{}}, 2.0f, models::Easing::linear()});
    EXPECT_TRUE(logged(log, "error set param keyframe failed: "));
    EXPECT_EQ(published(), before + 1);
}

}  // namespace
