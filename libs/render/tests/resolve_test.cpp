// Scene resolution: time to tick, the lane walk, transitions and their progress, clip and
// generated layers with their sizes in reference pixels, overrides, the split at a clip, and
// fitting a scene to another output size.
#include "morvane/render/resolve.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render_test_support.hpp"

namespace morvane::render {
namespace {

using namespace testing;

TEST(TimelineTick, ConvertsToTheTimelineRateRoundingHalvesAwayFromZero) {
    EXPECT_EQ(timeline_tick(at(3, {48, 1}), k24), 2);
    EXPECT_EQ(timeline_tick(at(-3, {48, 1}), k24), -2);
    EXPECT_EQ(timeline_tick(at(17, k24), k24), 17);
    EXPECT_EQ(timeline_tick(at(30, {30000, 1001}), k24), 24);
    EXPECT_EQ(timeline_tick(at(5, {0, 1}), k24), 0);
    EXPECT_EQ(timeline_tick(at(5, {24, -1}), k24), 0);
}

TEST(ResolveScene, EachShowingLaneAddsOneLayerInLaneOrder) {
    Board board;
    board.project.timeline.canvas.background = {10, 20, 30};
    const TrackId lower = board.lane(TrackKind::Sticker);
    const TrackId upper = board.lane(TrackKind::Sticker);
    const TrackId hidden = board.lane(TrackKind::Sticker);
    const TrackId sound = board.lane(TrackKind::Audio);
    const ClipId a = board.generated(lower, solid(255, 0, 0), 0, 48).id;
    const ClipId b = board.generated(upper, solid(0, 255, 0), 10, 10).id;
    board.generated(hidden, solid(0, 0, 255), 0, 48);
    board.project.timeline.track(hidden)->enabled = false;
    board.video(sound, board.media("/media/song.wav", 0, 0, 240, false, true), 0, 48);

    const Scene scene = resolve_scene(board.project, at(12)).value();
    EXPECT_EQ(scene.width, 1920u);
    EXPECT_EQ(scene.height, 1080u);
    EXPECT_EQ(scene.background, (Rgba{10, 20, 30, 255}));
    ASSERT_EQ(scene.layers.size(), 2u);
    EXPECT_EQ(scene.layers[0].clip, a);
    EXPECT_EQ(scene.layers[1].clip, b);

    // After the upper clip ends only the lower lane shows; the end is exclusive.
    EXPECT_EQ(resolve_scene(board.project, at(20)).value().layers.size(), 1u);
    EXPECT_TRUE(resolve_scene(board.project, at(48)).value().layers.empty());
}

TEST(ResolveScene, ResolutionLeavesTheProjectAsItWas) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Video);
    Clip& clip = board.video(lane, board.media("/media/a.mp4", 1280, 720), 0, 48);
    clip.animation_in = AnimationRef{"zoom_in"};
    const Project before = board.project;
    const engine::TransformOverride moved{clip.id, TransformSample{.position_x = 0.2f}};
    ASSERT_TRUE(resolve_scene(board.project, at(3), SceneOverrides{.transform = &moved}).has_value());
    ASSERT_TRUE(split_scene_at_clip(board.project, at(3), clip.id).has_value());
    EXPECT_EQ(board.project, before);
}

TEST(ResolveScene, AMediaClipIsFittedInsideTheCanvasThenPlacedByItsTransform) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Video);
    const MediaId film = board.media("/media/a.mp4", 1280, 720, 240, false, false, {25, 1});
    Clip& clip = board.video(lane, film, 10, 48, 5);
    clip.transform.scale = ScalarParam::constant(0.5f);
    clip.transform.position = Vec2Param::constant(Vec2{0.25f, -0.25f});
    clip.transform.rotation = ScalarParam::constant(90.0f);
    clip.transform.opacity = ScalarParam::constant(0.5f);
    clip.crop = CropRect{0.1f, 0.2f, 0.5f, 0.6f};
    clip.flip_h = true;

    const Scene scene = resolve_scene(board.project, at(20)).value();
    ASSERT_EQ(scene.layers.size(), 1u);
    const SceneLayer& layer = scene.layers[0];
    const auto* frame = layer.content_if<content::VideoFrame>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->media, film);
    EXPECT_EQ(frame->time, at(15, {25, 1}));  // 10 ticks into the clip at 24/1 is 10.4 ticks at 25/1, from 5
    const auto& fixed = std::get<FixedSize>(layer.sizing);
    EXPECT_FLOAT_EQ(fixed.width, 960.0f);
    EXPECT_FLOAT_EQ(fixed.height, 540.0f);
    EXPECT_FLOAT_EQ(layer.position.x, 0.75f * 1920.0f);
    EXPECT_FLOAT_EQ(layer.position.y, 0.25f * 1080.0f);
    EXPECT_NEAR(layer.rotation, std::numbers::pi_v<float> / 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(layer.opacity, 0.5f);
    EXPECT_FLOAT_EQ(layer.uv[0], 0.6f);
    EXPECT_FLOAT_EQ(layer.uv[1], 0.2f);
    EXPECT_FLOAT_EQ(layer.uv[2], 0.1f);
    EXPECT_FLOAT_EQ(layer.uv[3], 0.8f);
}

TEST(ResolveScene, MissingAndSoundOnlyMediaDrawNothingAndStillsBecomeImages) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Video);
    const TrackId second = board.lane(TrackKind::Video);
    const TrackId third = board.lane(TrackKind::Video);
    board.put(lane, ClipSource{ClipSource::Media{MediaId{987654}, span(0, 48)}}, 0, 48);
    board.video(second, board.media("/media/voice.wav", 0, 0, 240, false, true), 0, 48);
    const MediaId still = board.media("/media/p.png", 800, 600, 0, true);
    board.put(third, ClipSource{ClipSource::Media{still, span(0, 48)}}, 0, 48);
    const Scene scene = resolve_scene(board.project, at(0)).value();
    ASSERT_EQ(scene.layers.size(), 1u);
    EXPECT_EQ(scene.layers[0].content_if<content::Image>()->media, still);
    EXPECT_FLOAT_EQ(std::get<FixedSize>(scene.layers[0].sizing).width, 1440.0f);
}

TEST(ResolveScene, ATransitionIsActiveAroundItsJunctionWithItsProgress) {
    TransitionBoard t(10);
    EXPECT_EQ(t.at_tick(94).layers[0].clip, t.left);
    for (const auto& [tick, progress] : {std::pair{95, 0.0f}, {100, 0.5f}, {104, 0.9f}}) {
        const Scene scene = t.at_tick(tick);
        ASSERT_EQ(scene.layers.size(), 1u);
        const SceneLayer& layer = scene.layers[0];
        EXPECT_FALSE(layer.clip.has_value());
        const auto* mix = layer.content_if<content::Transition>();
        ASSERT_NE(mix, nullptr) << tick;
        EXPECT_EQ(mix->transition_id, "crossfade");
        EXPECT_FLOAT_EQ(mix->progress, progress);
        EXPECT_EQ(mix->from->clip, t.left);
        EXPECT_EQ(mix->to->clip, t.right);
        EXPECT_FLOAT_EQ(layer.position.x, 960.0f);
        EXPECT_FLOAT_EQ(std::get<FixedSize>(layer.sizing).width, 1920.0f);
    }
    EXPECT_EQ(t.at_tick(105).layers[0].clip, t.right);

    TransitionBoard odd(7);
    EXPECT_EQ(odd.at_tick(96).layers[0].clip, odd.left);
    EXPECT_NE(odd.at_tick(97).layers[0].content_if<content::Transition>(), nullptr);
    EXPECT_NE(odd.at_tick(103).layers[0].content_if<content::Transition>(), nullptr);
    EXPECT_EQ(odd.at_tick(104).layers[0].clip, odd.right);
}

TEST(ResolveScene, ATransitionToABlankTextShowsThePlainClip) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Text);
    const ClipId left = board.generated(lane, words("Hello"), 0, 100).id;
    const ClipId right = board.generated(lane, words("  \t "), 100, 100).id;
    board.project.timeline.track(lane)->transitions.push_back(Transition::make(left, right, "crossfade", 10));
    const Scene scene = resolve_scene(board.project, at(97)).value();
    ASSERT_EQ(scene.layers.size(), 1u);
    EXPECT_EQ(scene.layers[0].clip, left);
    EXPECT_TRUE(resolve_scene(board.project, at(101)).value().layers.empty());
}

TEST(ResolveScene, BadInputFailsTheWholeResolution) {
    TransitionBoard t(10);
    const ClipId ghost{424242};
    t.board.project.timeline.track(t.lane)->transitions.push_back(Transition::make(t.right, ghost, "crossfade", 10));
    const auto missing = resolve_scene(t.board.project, at(50));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "unknown clip: ClipId#424242");

    Board board;
    const TrackId lane = board.lane(TrackKind::Sticker);
    board.put(lane, ClipSource{solid(1, 2, 3)}, 0, 10);
    board.project.timeline.track(lane)->clips.begin()->second.timeline = span(0, 10, {25, 1});
    const auto mismatch = resolve_scene(board.project, at(3));
    ASSERT_FALSE(mismatch.has_value());
    EXPECT_EQ(mismatch.error().message(),
              "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 25, den: 1 }");
}

TEST(ResolveGenerated, SizesAreReferencePixelsOfA1080HighCanvas) {
    LayerPlacement centre;
    centre.scale = 2.0f;
    Generator text = words("Title", 60.0f);
    std::get<Generator::Text>(text.value).style.letter_spacing = 3.0f;
    std::get<Generator::Text>(text.value).style.stroke = TextStroke{Rgba{0, 0, 0, 255}, 6.0f};
    std::get<Generator::Text>(text.value).style.text_case = TextCase::Upper;

    const SceneLayer wide = resolve_generated_layer(text, 1920, 1080, 0, 0.0, centre).value();
    const auto& wide_text = *wide.content_if<content::Text>();
    EXPECT_EQ(wide_text.text, "TITLE");
    EXPECT_FLOAT_EQ(wide_text.style.font_size, 60.0f);
    EXPECT_FLOAT_EQ(wide_text.style.line_height, 75.0f);
    EXPECT_FLOAT_EQ(wide_text.line_spacing, 72.0f);
    EXPECT_FLOAT_EQ(*wide_text.style.wrap_width, 1920.0f);
    EXPECT_FLOAT_EQ(std::get<NaturalSize>(wide.sizing).scale, 2.0f);

    const SceneLayer tall = resolve_generated_layer(text, 1080, 1920, 0, 0.0, centre).value();
    const auto& tall_text = *tall.content_if<content::Text>();
    EXPECT_NEAR(tall_text.style.font_size, 106.67f, 0.01f);
    EXPECT_NEAR(tall_text.style.letter_spacing, 5.333f, 0.001f);
    EXPECT_NEAR(tall_text.style.stroke->width, 10.667f, 0.001f);

    const SceneLayer shape =
        resolve_generated_layer(box(ShapeKind{ShapeKind::Ellipse{}}, 100, 50), 1080, 1920, 0, 0.0, centre).value();
    const float u = 1920.0f / 1080.0f;
    EXPECT_FLOAT_EQ(std::get<FixedSize>(shape.sizing).width, 100 * u * 2 + 4);
    EXPECT_FLOAT_EQ(std::get<FixedSize>(shape.sizing).height, 50 * u * 2 + 4);
}

TEST(ResolveGenerated, ShapeKindsBecomeSolidsOrAnalyticShapes) {
    const LayerPlacement centre;
    const auto shape_of = [&](Generator g) { return resolve_generated_layer(g, 1920, 1080, 0, 0.0, centre); };

    const auto plain = shape_of(box(ShapeKind{ShapeKind::Rectangle{}}, 300, 200)).value();
    EXPECT_NE(plain.content_if<content::Solid>(), nullptr);

    Generator stroked = box(ShapeKind{ShapeKind::Rectangle{}}, 300, 200);
    std::get<Generator::Shape>(stroked.value).stroke =
        models::ShapeStroke{ColorParam::constant(Rgba{0, 0, 0, 255}), ScalarParam::constant(8.0f)};
    const auto outlined = shape_of(stroked).value();
    const auto* sdf = outlined.content_if<content::Shape>();
    ASSERT_NE(sdf, nullptr);
    EXPECT_FLOAT_EQ(sdf->margin, 6.0f);
    EXPECT_FLOAT_EQ(std::get<FixedSize>(outlined.sizing).width, 312.0f);

    for (const auto& [sides, points, inner] : {std::tuple{3u, 3u, 0.5f}, {6u, 6u, 0.8660254f}}) {
        const auto polygon = shape_of(box(ShapeKind{ShapeKind::Polygon{sides}}, 100, 100)).value();
        const auto& star = std::get<compositor::Star>(polygon.content_if<content::Shape>()->shape);
        EXPECT_EQ(star.points, points);
        EXPECT_NEAR(star.inner, inner, 1e-6f);
    }
    EXPECT_FALSE(shape_of(box(ShapeKind{ShapeKind::Ellipse{}}, 0, 100)).has_value());
    Generator line = box(ShapeKind{ShapeKind::Path{}}, 100, 100);
    EXPECT_FALSE(shape_of(line).has_value());
}

TEST(ResolveGenerated, LayerClipsCoverTheCanvasOnlyWhenTheyChangeSomething) {
    LayerPlacement moved;
    moved.position = {10, 20};
    moved.scale = 0.5f;
    const Generator filter{Generator::Filter{}};
    EXPECT_FALSE(resolve_generated_layer(filter, 1920, 1080, 0, 0.0, moved).has_value());
    moved.grade = Grade{.brightness = 0.2f};
    moved.effects.push_back({"vignette", {0.5f}});
    const SceneLayer pass = resolve_generated_layer(filter, 1920, 1080, 0, 0.0, moved).value();
    EXPECT_NE(pass.content_if<content::Adjustment>(), nullptr);
    EXPECT_TRUE(pass.effects.empty());
    EXPECT_FLOAT_EQ(pass.position.x, 960.0f);
    EXPECT_FLOAT_EQ(std::get<FixedSize>(pass.sizing).width, 1920.0f);

    const SceneLayer effect =
        resolve_generated_layer(Generator{Generator::Effect{}}, 1920, 1080, 0, 0.0, moved).value();
    EXPECT_FALSE(effect.grade.has_value());
    EXPECT_EQ(effect.effects.size(), 1u);
}

TEST(ResolveScene, OverridesReplaceTransformLookAndContentOfTheirClip) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Sticker);
    Clip& clip = board.generated(lane, solid(9, 9, 9), 0, 48);
    clip.animation_in = AnimationRef{"zoom_in"};
    const engine::TransformOverride held{clip.id, TransformSample{.position_x = 0.1f, .scale = 0.5f}};
    const engine::PreviewOverride content{clip.id, solid(1, 2, 3)};
    const engine::LookOverride look{engine::LookOverride::FilterStrength{"mono", 0.5f}, clip.id, {}};
    const Scene scene = resolve_scene(board.project, at(0), {&held, &content, &look}).value();
    const SceneLayer& layer = scene.layers[0];
    EXPECT_FLOAT_EQ(layer.opacity, 1.0f);  // the entrance animation is not applied
    EXPECT_FLOAT_EQ(layer.position.x, 0.6f * 1920.0f);
    EXPECT_FLOAT_EQ(std::get<FixedSize>(layer.sizing).width, 960.0f);
    EXPECT_EQ(layer.content_if<content::Solid>()->rgba, (Rgba{1, 2, 3, 255}));
    EXPECT_FLOAT_EQ(layer.grade->saturation, -0.5f);

    const SceneLayer plain = resolve_scene(board.project, at(0)).value().layers[0];
    EXPECT_FLOAT_EQ(plain.opacity, 0.0f);  // zoom_in at tick 0
}

TEST(SplitScene, SeparatesThePlainLayerOfTheClip) {
    Board board;
    const TrackId bottom = board.lane(TrackKind::Sticker);
    const TrackId middle = board.lane(TrackKind::Sticker);
    const TrackId top = board.lane(TrackKind::Sticker);
    board.generated(bottom, solid(1, 1, 1), 0, 48);
    Clip& clip = board.generated(middle, solid(2, 2, 2), 0, 48);
    clip.transform.position = Vec2Param::constant(Vec2{0.3f, 0.3f});
    board.generated(top, solid(3, 3, 3), 0, 24);

    const SceneSplit split = split_scene_at_clip(board.project, at(2), clip.id).value().value();
    EXPECT_EQ(split.below.size(), 1u);
    EXPECT_EQ(split.above.size(), 1u);
    EXPECT_FLOAT_EQ(split.layer.position.x, 960.0f);  // at the identity placement
    EXPECT_TRUE(split_scene_at_clip(board.project, at(30), clip.id).value()->above.empty());
    EXPECT_FALSE(split_scene_at_clip(board.project, at(60), clip.id).value().has_value());

    const TrackId adjust = board.lane(TrackKind::Adjustment);
    Clip& pass = board.generated(adjust, Generator{Generator::Adjustment{}}, 0, 48);
    pass.adjust.brightness = 0.3f;
    EXPECT_FALSE(split_scene_at_clip(board.project, at(2), clip.id).value().has_value());
}

Scene scene_with_everything() {
    Scene scene;
    scene.width = 1920;
    scene.height = 1080;
    SceneLayer shape;
    shape.position = {400, 200};
    shape.sizing = FixedSize{200, 100};
    shape.content = content::Shape{compositor::RoundedRect{40}, {}, ShapeStroke{{}, 8}, 6};
    scene.layers.push_back(shape);
    SceneLayer side_a;
    side_a.position = {100, 100};
    side_a.sizing = FixedSize{300, 200};
    SceneLayer side_b = side_a;
    side_b.content = content::Shape{compositor::Star{5, 0.5f, 12}, {}, std::nullopt, 2};
    SceneLayer mix;
    mix.position = {960, 540};
    mix.sizing = FixedSize{1920, 1080};
    mix.content = content::Transition{"crossfade", Owned<SceneLayer>(side_a), Owned<SceneLayer>(side_b), 0.5f};
    scene.layers.push_back(mix);
    SceneLayer title;
    title.sizing = NaturalSize{1.5f};
    scene.layers.push_back(title);
    return scene;
}

TEST(FitWithin, ShrinksEveryLengthByOneFactorAndNeverEnlarges) {
    Scene big = scene_with_everything();
    big.fit_within(4000, 4000);
    EXPECT_EQ(big.width, 1920u);
    EXPECT_FLOAT_EQ(big.layers[0].position.x, 400.0f);
    big.fit_within(0, 0);
    EXPECT_EQ(big.width, 1920u);

    Scene half = scene_with_everything();
    half.fit_within(960, 960);
    EXPECT_EQ(half.width, 960u);
    EXPECT_EQ(half.height, 540u);
    EXPECT_FLOAT_EQ(half.layers[0].position.x, 200.0f);
    EXPECT_FLOAT_EQ(std::get<FixedSize>(half.layers[0].sizing).width, 100.0f);
    const auto& shape = *half.layers[0].content_if<content::Shape>();
    EXPECT_FLOAT_EQ(shape.margin, 3.0f);
    EXPECT_FLOAT_EQ(shape.stroke->width, 4.0f);
    EXPECT_FLOAT_EQ(std::get<compositor::RoundedRect>(shape.shape).radius, 20.0f);
    EXPECT_FLOAT_EQ(std::get<NaturalSize>(half.layers[2].sizing).scale, 0.75f);

    // The sides of a transition are drawn on the same fitted canvas: they shrink with it.
    const auto& mix = *half.layers[1].content_if<content::Transition>();
    EXPECT_FLOAT_EQ(mix.from->position.x, 50.0f);
    EXPECT_FLOAT_EQ(std::get<FixedSize>(mix.from->sizing).width, 150.0f);
    EXPECT_FLOAT_EQ(std::get<compositor::Star>(mix.to->content_if<content::Shape>()->shape).rounding, 6.0f);
}

TEST(FitTo, CentresTheContentBetweenBars) {
    Scene square = scene_with_everything();
    square.fit_to(1080, 1080);
    EXPECT_EQ(square.width, 1080u);
    EXPECT_EQ(square.height, 1080u);
    const float f = 0.5625f;
    EXPECT_FLOAT_EQ(square.layers[0].position.x, 400 * f);
    EXPECT_FLOAT_EQ(square.layers[0].position.y, 200 * f + 236.25f);
    const auto& mix = *square.layers[1].content_if<content::Transition>();
    EXPECT_FLOAT_EQ(mix.from->position.y, 100 * f + 236.25f);

    Scene uhd = scene_with_everything();
    uhd.fit_to(3840, 2160);
    EXPECT_FLOAT_EQ(uhd.layers[0].position.x, 800.0f);
    EXPECT_FLOAT_EQ(uhd.layers[0].position.y, 400.0f);

    Scene empty;
    empty.width = 100;
    empty.height = 100;
    empty.fit_to(30, 20);
    EXPECT_EQ(empty.width, 30u);
    EXPECT_EQ(empty.height, 20u);
}

}  // namespace
}  // namespace morvane::render
