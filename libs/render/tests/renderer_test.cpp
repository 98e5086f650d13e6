// Whole frames on the GPU (lavapipe here), read back and checked by pixel: solids, video, a title
// over video, a cross-fade, a picture-in-picture, a LUT, a phone clip stored turned; with the
// errors a frame can end in and what a failure leaves behind.
#include "morvane/render/renderer.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "render_media.hpp"

namespace morvane::render {
namespace {

using namespace testing;

// Every test renders at most this size to keep lavapipe quick.
constexpr std::uint32_t kW = 192;
constexpr std::uint32_t kH = 108;

core::RgbaImage frame_at(const Project& project, std::int64_t tick, const SceneOverrides& overrides = {}) {
    auto image = renderer().render(project, at(tick), kW, kH, overrides);
    EXPECT_TRUE(image.has_value()) << (image ? "" : image.error().message());
    return image.value_or(core::RgbaImage{});
}

TEST(RenderFrame, FitsWithinTheMaximumAndNeverEnlarges) {
    Board board;
    const std::pair<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint32_t, std::uint32_t>> cases[] = {
        {{960, 960}, {960, 540}}, {{4000, 4000}, {1920, 1080}}, {{0, 0}, {1920, 1080}}};
    for (const auto& [maximum, size] : cases) {
        const auto image = renderer().render(board.project, at(0), maximum.first, maximum.second).value();
        EXPECT_EQ(std::pair(image.width, image.height), size);
    }
}

TEST(RenderFrame, AnEmptySceneIsTheBackgroundAndASolidCoversIt) {
    Board board;
    board.project.timeline.canvas.background = {10, 20, 30};
    EXPECT_TRUE(pixel_near(frame_at(board.project, 0), 5, 5, {10, 20, 30, 255}));

    const TrackId lane = board.lane(TrackKind::Sticker);
    board.generated(lane, solid(200, 100, 50), 0, 24);
    const auto image = frame_at(board.project, 3);
    EXPECT_TRUE(pixel_near(image, 0, 0, {200, 100, 50, 255}));
    EXPECT_TRUE(pixel_near(image, 191, 107, {200, 100, 50, 255}));
}

TEST(RenderFrame, AVideoClipFillsTheCanvasUpright) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Video);
    board.video(lane, board.media(halves_video("white", "black"), 64, 36, 48), 0, 48);
    const auto image = frame_at(board.project, 5);
    EXPECT_TRUE(pixel_near(image, 96, 20, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 96, 90, {0, 0, 0, 255}));
}

TEST(RenderFrame, APhoneClipStoredTurnedStandsUpright) {
    Board board(CanvasAspect::Tall9x16);
    const TrackId lane = board.lane(TrackKind::Video);
    // The pool holds the displayed size, as the probe reports it.
    board.video(lane, board.media(phone_video(), 36, 64, 48), 0, 48);
    const auto image = renderer().render(board.project, at(5), 108, 192).value();
    ASSERT_EQ(image.width, 108u);
    ASSERT_EQ(image.height, 192u);
    EXPECT_TRUE(pixel_near(image, 54, 40, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 54, 150, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(image, 5, 40, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 102, 150, {0, 0, 0, 255}));
}

TEST(RenderFrame, ATitleOverVideoIsItsTextBitmapOverThePicture) {
    Board board;
    const TrackId video = board.lane(TrackKind::Video);
    const TrackId titles = board.lane(TrackKind::Text);
    board.video(video, board.media(plain_video("black"), 64, 36, 48), 0, 48);
    board.generated(titles, words("HI", 300.0f), 0, 48);

    const auto image = renderer().render(board.project, at(2), 0, 0).value();
    const Scene scene = resolve_scene(board.project, at(2)).value();
    const auto& title = *scene.layers[1].content_if<content::Text>();
    text::TextRenderer reference;
    const core::RgbaImage bitmap = reference.rasterize_cached(title.text, title.style);
    ASSERT_FALSE(bitmap.empty());
    const std::uint32_t left = 960 - bitmap.width / 2;
    const std::uint32_t top = 540 - bitmap.height / 2;
    int solid_ink = 0;
    int clear = 0;
    for (std::uint32_t y = 0; y < bitmap.height; y += 3) {
        for (std::uint32_t x = 0; x < bitmap.width; x += 3) {
            const auto p = bitmap.pixel(x, y);
            if (p[3] == 255 && solid_ink < 50) {
                ++solid_ink;
                EXPECT_TRUE(pixel_near(image, left + x, top + y, {p[0], p[1], p[2], 255}));
            } else if (p[3] == 0 && clear < 50) {
                ++clear;
                EXPECT_TRUE(pixel_near(image, left + x, top + y, {0, 0, 0, 255}));
            }
        }
    }
    EXPECT_EQ(solid_ink, 50);
    EXPECT_EQ(clear, 50);
    EXPECT_TRUE(pixel_near(image, 10, 10, {0, 0, 0, 255}));
}

TEST(RenderFrame, ACrossFadeAtItsMidpointMixesBothSidesEvenly) {
    TransitionBoard fade(10);
    EXPECT_TRUE(pixel_near(frame_at(fade.board.project, 100), 96, 54, {128, 0, 128, 255}));
    EXPECT_TRUE(pixel_near(frame_at(fade.board.project, 95), 96, 54, {255, 0, 0, 255}));
}

TEST(RenderFrame, AFittedPreviewDrawsATransitionWhereTheFullFrameHasIt) {
    TransitionBoard fade(10);
    for (const ClipId id : {fade.left, fade.right}) {
        Clip& clip = *fade.board.project.timeline.clip(id);
        clip.transform.scale = ScalarParam::constant(0.5f);
        clip.transform.position = Vec2Param::constant(Vec2{0.25f, 0.25f});
    }
    // The sides are 960 x 540 around (1440, 810) on the canvas: 96 x 54 around (144, 81) here.
    const auto image = frame_at(fade.board.project, 100);
    EXPECT_TRUE(pixel_near(image, 144, 81, {128, 0, 128, 255}));
    EXPECT_TRUE(pixel_near(image, 100, 58, {128, 0, 128, 255}));
    EXPECT_TRUE(pixel_near(image, 90, 81, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(image, 40, 20, {0, 0, 0, 255}));
}

TEST(RenderFrame, APictureInPictureAtFourTenthsScale) {
    Board board;
    const TrackId base = board.lane(TrackKind::Video);
    const TrackId inset = board.lane(TrackKind::Video);
    board.video(base, board.media(plain_video("black"), 64, 36, 48), 0, 48);
    Clip& small = board.video(inset, board.media(plain_video("white"), 64, 36, 48), 0, 48);
    small.transform.scale = ScalarParam::constant(0.4f);
    small.transform.position = Vec2Param::constant(Vec2{0.25f, 0.25f});
    // At 192 x 108 the inset is 76.8 x 43.2 centred at (144, 81).
    const auto image = frame_at(board.project, 1);
    EXPECT_TRUE(pixel_near(image, 144, 81, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 108, 62, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 103, 81, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(image, 144, 57, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(image, 96, 54, {0, 0, 0, 255}));
}

TEST(RenderFrame, ALutChangesTheLayerAndABadOneIsLeftOut) {
    Board board;
    const TrackId lane = board.lane(TrackKind::Sticker);
    Clip& clip = board.generated(lane, solid(255, 255, 255), 0, 48);
    clip.lut = Lut{inverting_cube(), 1.0f};
    EXPECT_TRUE(pixel_near(frame_at(board.project, 0), 96, 54, {0, 0, 0, 255}));

    clip.lut = Lut{media_folder().write("broken.cube", "LUT_3D_SIZE 9\n0 0 0\n"), 1.0f};
    EXPECT_TRUE(pixel_near(frame_at(board.project, 0), 96, 54, {255, 255, 255, 255}));
}

TEST(RenderFrame, ABadLottieFileLeavesTheRestOfTheFrame) {
    Board board;
    const TrackId lower = board.lane(TrackKind::Sticker);
    const TrackId upper = board.lane(TrackKind::Sticker);
    board.generated(lower, solid(0, 255, 0), 0, 48);
    board.generated(upper, Generator{Generator::Lottie{media_folder().write("broken.json", "[]"), 500, 500}}, 0, 48);
    EXPECT_TRUE(pixel_near(frame_at(board.project, 0), 96, 54, {0, 255, 0, 255}));

    Board good;
    const TrackId sticker = good.lane(TrackKind::Sticker);
    good.generated(sticker, Generator{Generator::Lottie{lottie_square(64, 20, "small.json"), 1080, 1080}}, 0, 48);
    EXPECT_TRUE(pixel_near(frame_at(good.project, 0), 96, 54, {255, 0, 0, 255}));
}

TEST(RenderFrame, MediaErrorsFailTheFrameWithTheirText) {
    Board board;
    Scene scene;
    scene.width = 64;
    scene.height = 36;
    SceneLayer layer;
    layer.content = content::VideoFrame{MediaId{7}, at(0)};
    layer.sizing = FixedSize{64, 36};
    scene.layers.push_back(layer);
    const auto missing = renderer().render_scene(board.project, scene);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "media MediaId(7) is not in the project media pool");

    // A corrupt file fails its frame; once it is readable the next frame draws it.
    const std::string path = media_folder().write("corrupt.mp4", std::string(4096, '\x42'));
    const TrackId lane = board.lane(TrackKind::Video);
    board.video(lane, board.media(path, 64, 36, 48), 0, 48);
    const auto corrupt = renderer().render(board.project, at(0), kW, kH);
    ASSERT_FALSE(corrupt.has_value());
    EXPECT_TRUE(corrupt.error().message().starts_with("decode error: ")) << corrupt.error().message();
    std::filesystem::copy_file(plain_video("white"), path, std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(pixel_near(frame_at(board.project, 1), 96, 54, {255, 255, 255, 255}));
}

TEST(RenderFrame, AResolutionErrorIsAModelError) {
    Board board;
    const auto wrong = renderer().render(board.project, at(0, {0, 0}), kW, kH);
    ASSERT_TRUE(wrong.has_value());  // an unusable rate is tick 0, not an error
    const TrackId lane = board.lane(TrackKind::Sticker);
    const ClipId left = board.generated(lane, solid(1, 1, 1), 0, 10).id;
    board.project.timeline.track(lane)->transitions.push_back(Transition::make(left, ClipId{55555}, "crossfade", 4));
    const auto failed = renderer().render(board.project, at(0), kW, kH);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), "model error: unknown clip: ClipId#55555");
}

TEST(RenderFrame, AFrameFormatTheCompositorRefusesIsRetriedOnceInSoftware) {
    // Wider than any texture the device takes: the compositor refuses the frame's planes.
    const std::string wide =
        media_folder().ffmpeg("-f lavfi -i color=c=white:s=16400x16:r=24:d=1 -c:v ffv1 -pix_fmt yuv420p", "wide.mkv");
    auto own = Renderer::create().value();
    Board board;
    const TrackId lane = board.lane(TrackKind::Video);
    board.video(lane, board.media(wide, 16400, 16, 24), 0, 24);
    EXPECT_FALSE(own->software_decode());
    const auto first = own->render(board.project, at(0), kW, kH);
    ASSERT_FALSE(first.has_value());
    ASSERT_NE(first.error().compositor_error(), nullptr);
    EXPECT_EQ(first.error().compositor_error()->kind(), compositor::CompositorError::Kind::UnsupportedFrame);
    EXPECT_TRUE(first.error().message().starts_with("compositor error: unsupported frame format: "))
        << first.error().message();
    EXPECT_TRUE(own->software_decode());
    EXPECT_EQ(own->media().decoder_count(), 1u);  // reopened in software by the retry

    Board other;
    const TrackId plain = other.lane(TrackKind::Video);
    other.video(plain, other.media(plain_video("white"), 64, 36, 48), 0, 48);
    EXPECT_TRUE(own->render(other.project, at(0), kW, kH).has_value());
    EXPECT_TRUE(own->software_decode());
}

TEST(RendererCreate, WithoutAGpuAdapterFailsWithTheCompositorsText) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        setenv("VK_DRIVER_FILES", "/nonexistent/morvane-no-driver.json", 1);
        setenv("VK_ICD_FILENAMES", "/nonexistent/morvane-no-driver.json", 1);
        const auto made = Renderer::create();
        const std::string text = made ? "created" : made.error().message();
        _exit(write(pipe_fds[1], text.data(), text.size()) < 0 ? 1 : 0);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(got));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(text.starts_with("compositor error: no GPU adapter available: ")) << text;
}

TEST(GestureSprites, SplitTheFrameAroundTheClip) {
    Board board;
    const TrackId bottom = board.lane(TrackKind::Sticker);
    const TrackId middle = board.lane(TrackKind::Sticker);
    const TrackId top = board.lane(TrackKind::Sticker);
    board.generated(bottom, solid(0, 0, 255), 0, 48);
    const ClipId clip = board.generated(middle, solid(255, 0, 0, 102), 0, 48).id;
    board.generated(top, box(ShapeKind{ShapeKind::Rectangle{}}, 100, 100), 0, 24);

    const GestureSprites sprites = renderer().gesture_sprites(board.project, at(1), clip, kW, kH).value().value();
    EXPECT_EQ(sprites.below.width, kW);
    EXPECT_TRUE(pixel_near(sprites.below, 96, 54, {0, 0, 255, 255}));
    EXPECT_TRUE(pixel_near(sprites.clip, 5, 5, {255, 0, 0, 102}));  // straight alpha again
    ASSERT_TRUE(sprites.above.has_value());
    EXPECT_TRUE(pixel_near(*sprites.above, 96, 54, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(*sprites.above, 2, 2, {0, 0, 0, 0}));

    EXPECT_FALSE(renderer().gesture_sprites(board.project, at(30), clip, kW, kH).value()->above.has_value());
    EXPECT_FALSE(renderer().gesture_sprites(board.project, at(60), clip, kW, kH).value().has_value());
}

TEST(MeasureGenerated, GivesTheNaturalSizeOfGeneratedContent) {
    Renderer& r = renderer();
    EXPECT_EQ(r.measure_generated(box(ShapeKind{ShapeKind::Rectangle{}}, 300.5f, 199.4f), 1920, 1080, 0),
              (GeneratedSize{301, 199}));
    EXPECT_FALSE(r.measure_generated(words(" \n "), 1920, 1080, 0).has_value());
    EXPECT_FALSE(r.measure_generated(Generator{Generator::Adjustment{}}, 1920, 1080, 0).has_value());

    const Generator title = words("Measure me", 60.0f);
    const SceneLayer layer = resolve_generated_layer(title, 1920, 1080, 0, 0.0, {}).value();
    const auto& t = *layer.content_if<content::Text>();
    const core::RgbaImage bitmap = text::TextRenderer().rasterize_cached(t.text, t.style);
    EXPECT_EQ(r.measure_generated(title, 1920, 1080, 0), (GeneratedSize{bitmap.width, bitmap.height}));
}

}  // namespace
}  // namespace morvane::render
