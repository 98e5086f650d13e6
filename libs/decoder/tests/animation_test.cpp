#include "morvane/decoder/animation.hpp"

#include "animation_test_media.hpp"

#include <gtest/gtest.h>

using morvane::core::RgbaImage;
using morvane::decoder::AnimatedImage;
using morvane::decoder::BlendOp;
using morvane::decoder::compose_frame;
using morvane::decoder::DecodeError;
using morvane::decoder::DisposeOp;
using morvane::decoder::FrameRect;
using morvane::decoder::new_animation_canvas;
using namespace morvane::decoder::testing;

using Pixel = std::array<std::uint8_t, 4>;

TEST(AnimationCanvas, IsCappedOnEachSide) {
    auto canvas = new_animation_canvas(1024, 1024);
    ASSERT_TRUE(canvas.has_value());
    EXPECT_EQ(canvas->data, Bytes(1024 * 1024 * 4, 0));

    struct Case {
        std::uint32_t w, h;
        const char* message;
    };
    for (const Case c : {Case{1025, 10, "embedded image: animation is 1025x10, larger than the 1024 px cap"},
                         Case{10, 5000, "embedded image: animation is 10x5000, larger than the 1024 px cap"},
                         Case{0, 10, "embedded image: animation has zero dimensions"},
                         Case{10, 0, "embedded image: animation has zero dimensions"}}) {
        auto refused = new_animation_canvas(c.w, c.h);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), DecodeError::decode(c.message));
    }
}

TEST(ComposeFrame, BlendsOverStraightAlpha) {
    struct Case {
        Pixel canvas, source, expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {255, 0, 0, 128}, {255, 0, 0, 128}},        // over transparent: unchanged
        {{0, 0, 255, 255}, {255, 0, 0, 128}, {128, 0, 127, 255}},  // over opaque blue
        {{0, 0, 255, 255}, {255, 0, 0, 0}, {0, 0, 255, 255}},      // transparent source keeps the canvas
        {{0, 0, 255, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}},        // opaque source replaces it
        {{0, 255, 0, 128}, {255, 0, 0, 128}, {170, 85, 0, 192}},   // both half transparent
    };
    for (const Case& c : cases) {
        RgbaImage canvas = RgbaImage::make(1, 1);
        std::copy(c.canvas.begin(), c.canvas.end(), canvas.data.begin());
        const Bytes source(c.source.begin(), c.source.end());
        const RgbaImage shown = compose_frame(canvas, {0, 0, 1, 1}, source, BlendOp::Over, DisposeOp::None);
        EXPECT_EQ(shown.pixel(0, 0), c.expected);
        EXPECT_EQ(canvas.pixel(0, 0), c.expected);
    }
}

TEST(ComposeFrame, SourceCopiesEvenTransparentPixels) {
    RgbaImage canvas = RgbaImage::make(1, 1);
    canvas.data = {9, 9, 9, 255};
    const Bytes source = {1, 2, 3, 0};
    EXPECT_EQ(compose_frame(canvas, {0, 0, 1, 1}, source, BlendOp::Source, DisposeOp::None).pixel(0, 0),
              (Pixel{1, 2, 3, 0}));
}

TEST(ComposeFrame, ClipsToTheCanvasAndDisposes) {
    const Pixel red{255, 0, 0, 255};
    const Pixel blue{0, 0, 255, 255};
    const Pixel clear{0, 0, 0, 0};
    struct Case {
        const char* name;
        FrameRect rect;
        DisposeOp dispose;
        std::vector<Pixel> shown;  // the 3 x 2 canvas, rows top to bottom
        std::vector<Pixel> after;
    };
    const Case cases[] = {
        {"past the edge is clipped",
         {2, 1, 4, 4},
         DisposeOp::None,
         {blue, blue, blue, blue, blue, red},
         {blue, blue, blue, blue, blue, red}},
        {"beyond the canvas draws nothing",
         {3, 0, 2, 2},
         DisposeOp::Background,
         {blue, blue, blue, blue, blue, blue},
         {blue, blue, blue, blue, blue, blue}},
        {"background clears the rectangle",
         {1, 0, 2, 1},
         DisposeOp::Background,
         {blue, red, red, blue, blue, blue},
         {blue, clear, clear, blue, blue, blue}},
        {"previous restores the rectangle",
         {0, 0, 2, 2},
         DisposeOp::Previous,
         {red, red, blue, red, red, blue},
         {blue, blue, blue, blue, blue, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage canvas = RgbaImage::make(3, 2);
        canvas.data = solid_pixels(3, 2, blue);
        const Bytes frame = solid_pixels(c.rect.width, c.rect.height, red);
        const RgbaImage shown = compose_frame(canvas, c.rect, frame, BlendOp::Over, c.dispose);
        for (std::uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(shown.pixel(i % 3, i / 3), c.shown[i]) << "shown " << i;
            EXPECT_EQ(canvas.pixel(i % 3, i / 3), c.after[i]) << "after " << i;
        }
    }
}

// A frame that covers no canvas pixel (no columns, or lying on or past an edge, even where its far
// side would wrap around) neither draws nor disposes, whatever its blend and disposal.
TEST(ComposeFrame, FrameOutsideTheCanvasTouchesNothing) {
    const Pixel blue{0, 0, 255, 255};
    struct Case {
        const char* name;
        FrameRect rect;
    };
    const Case cases[] = {
        {"no columns", {1, 0, 0, 2}},
        {"at the right edge", {3, 0, 2, 2}},
        {"far right, far side wrapping", {0xFFFFFF00u, 1, 300, 1}},
        {"at the bottom edge", {0, 2, 2, 2}},
        {"far below", {0, 0xFFFFFFF0u, 2, 100}},
    };
    const RgbaImage untouched = [&] {
        RgbaImage image = RgbaImage::make(3, 2);
        image.data = solid_pixels(3, 2, blue);
        return image;
    }();
    for (const Case& c : cases) {
        for (const DisposeOp dispose : {DisposeOp::None, DisposeOp::Background, DisposeOp::Previous}) {
            for (const BlendOp blend : {BlendOp::Source, BlendOp::Over}) {
                SCOPED_TRACE(::testing::Message()
                             << c.name << ", disposal " << int(dispose) << ", blend " << int(blend));
                RgbaImage canvas = untouched;
                const Bytes frame = solid_pixels(c.rect.width, c.rect.height, {255, 0, 0, 255});
                EXPECT_EQ(compose_frame(canvas, c.rect, frame, blend, dispose), untouched);
                EXPECT_EQ(canvas, untouched);
            }
        }
    }
}

TEST(AnimatedImageDecode, StillsBecomeOneFrameAndOtherBytesFail) {
    using namespace std::string_view_literals;
    const Bytes png = rgba_png(2, 1, solid_pixels(2, 1, {1, 2, 3, 4}));
    auto still = AnimatedImage::decode(png);
    ASSERT_TRUE(still.has_value()) << still.error().message();
    ASSERT_EQ(still->frames().size(), 1u);
    EXPECT_EQ(still->frames()[0].duration_ms, 100u);
    EXPECT_EQ(still->frames()[0].image.pixel(1, 0), (Pixel{1, 2, 3, 4}));

    const Bytes jpeg = encode_jpeg(4, 4, Bytes(4 * 4 * 3, 128));
    auto photo = AnimatedImage::decode(jpeg);
    ASSERT_TRUE(photo.has_value()) << photo.error().message();
    EXPECT_EQ(photo->frames().size(), 1u);
    EXPECT_EQ(photo->frames()[0].duration_ms, 100u);

    const std::string_view webp = "RIFF\x10\0\0\0WEBPVP8 "sv;
    auto refused = AnimatedImage::decode(Bytes(webp.begin(), webp.end()));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              DecodeError::unsupported("embedded image: no portable decoder for WebP stills on this platform"));

    const std::string_view text = "plain words";
    refused = AnimatedImage::decode(Bytes(text.begin(), text.end()));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), DecodeError::open("embedded image: not a recognized image container"));
}
