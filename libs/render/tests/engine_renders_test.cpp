// The engine's render operations over the real renderer: the live overrides reach the frame, the
// caller's image is reused, and a renderer failure comes back as the engine's Render error.
#include <gtest/gtest.h>

#include "morvane/engine/engine.hpp"
#include "render_media.hpp"

namespace morvane::render {
namespace {

using namespace testing;

engine::Engine engine_of(Project project) {
    auto made = engine::Engine::with_project(10, std::move(project), Renderer::factory());
    if (!made) {
        ADD_FAILURE() << made.error().message();
        std::abort();
    }
    return std::move(*made);
}

TEST(EngineRenders, PreviewFramesCarryTheLiveOverrides) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Sticker);
    const ClipId clip = board.generated(lane, solid(200, 0, 0), 0, 48).id;
    engine::Engine engine = engine_of(board.project);

    const core::RgbaImage plain = engine.render_preview_frame(at(0), 96, 54).value();
    EXPECT_EQ(plain.width, 96u);
    EXPECT_TRUE(pixel_near(plain, 48, 27, {200, 0, 0, 255}));

    engine.set_preview_override(engine::PreviewOverride{clip, solid(0, 0, 200)});
    EXPECT_TRUE(pixel_near(engine.render_preview_frame(at(0), 96, 54).value(), 48, 27, {0, 0, 200, 255}));
    engine.transform_override = engine::TransformOverride{clip, TransformSample{.position_x = 0.5f}};
    const core::RgbaImage moved = engine.render_preview_frame(at(0), 96, 54).value();
    EXPECT_TRUE(pixel_near(moved, 20, 27, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(moved, 80, 27, {0, 0, 200, 255}));
    EXPECT_EQ(engine.project(), board.project);
}

TEST(EngineRenders, FittedFramesReuseTheCallersImage) {
    Board board;
    board.project.timeline.canvas.background = {0, 90, 0};
    engine::Engine engine = engine_of(board.project);
    core::RgbaImage target;
    ASSERT_TRUE(engine.render_frame_into_fitted(at(0), 64, 64, false, target).has_value());
    EXPECT_EQ(target.width, 64u);
    EXPECT_EQ(target.height, 36u);
    const std::uint8_t* memory = target.data.data();
    ASSERT_TRUE(engine.render_frame_into_fitted(at(1), 64, 64, true, target).has_value());
    EXPECT_EQ(target.data.data(), memory);
    EXPECT_TRUE(pixel_near(target, 3, 3, {0, 90, 0, 255}));
}

TEST(EngineRenders, SpritesTextLayoutAndFailures) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Sticker);
    const ClipId clip = board.generated(lane, solid(9, 9, 9), 0, 48).id;
    const ClipId left = board.generated(lane, solid(1, 1, 1), 48, 10).id;
    engine::Engine engine = engine_of(board.project);

    const auto sprites = engine.render_gesture_sprites(clip, at(0), 96, 96).value();
    ASSERT_TRUE(sprites.has_value());
    EXPECT_EQ(sprites->clip.width, 96u);
    EXPECT_FALSE(sprites->above.has_value());

    const auto size = engine.layout_text(words("Hello", 60.0f), 0);
    ASSERT_TRUE(size.has_value());
    EXPECT_GT(size->width, size->height);
    EXPECT_FALSE(engine.layout_text(words("   "), 0).has_value());

    Project broken = board.project;
    broken.timeline.track(lane)->transitions.push_back(Transition::make(left, ClipId{777}, "crossfade", 4));
    engine.replace_project(std::move(broken));
    const auto failed = engine.render_preview_frame(at(50), 96, 54);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind(), engine::EngineError::Kind::Render);
    EXPECT_EQ(failed.error().message(), "model error: unknown clip: ClipId#777");
}

}  // namespace
}  // namespace morvane::render
