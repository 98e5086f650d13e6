#include "morvane/decoder/animation.hpp"
#include "morvane/decoder/image.hpp"

#include "animation_test_media.hpp"

#include <gtest/gtest.h>

using morvane::decoder::AnimatedImage;
using morvane::decoder::DecodeError;
using namespace morvane::decoder::testing;

using Pixel = std::array<std::uint8_t, 4>;

namespace {

// Index 0 red, 1 green, 2 blue, 3 white.
const std::vector<std::array<std::uint8_t, 3>> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

GifFrame solid(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h, std::uint8_t index) {
    return {.x = x, .y = y, .width = w, .height = h, .indices = Bytes(std::size_t(w) * h, index)};
}

AnimatedImage decoded(const Bytes& gif) {
    auto image = AnimatedImage::decode(gif);
    EXPECT_TRUE(image.has_value()) << image.error().message();
    return image.value_or(AnimatedImage{});
}

}  // namespace

TEST(GifAnimation, PlaysFramesWithTheirTimesTransparencyAndDisposal) {
    GifFrame background = solid(0, 0, 4, 2, 2);
    background.delay = 0;
    GifFrame dot = solid(1, 0, 2, 1, 0);
    dot.indices = {0, 3};
    dot.transparent = 3;  // the white index shows what lies below
    dot.delay = 7;
    dot.disposal = DISPOSE_BACKGROUND;
    GifFrame corner = solid(3, 1, 1, 1, 1);
    corner.delay = 25;
    corner.disposal = DISPOSE_PREVIOUS;
    GifFrame last = solid(0, 1, 1, 1, 1);

    const auto image = decoded(encode_gif(4, 2, kPalette, {background, dot, corner, last}));
    const auto& frames = image.frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].duration_ms, 100u);  // no delay
    EXPECT_EQ(frames[1].duration_ms, 70u);
    EXPECT_EQ(frames[2].duration_ms, 250u);
    EXPECT_EQ(frames[0].image.width, 4u);
    EXPECT_EQ(frames[0].image.height, 2u);
    EXPECT_EQ(frames[0].image.pixel(0, 0), kBlue);
    EXPECT_EQ(frames[1].image.pixel(1, 0), kRed);
    EXPECT_EQ(frames[1].image.pixel(2, 0), kBlue);  // transparent index
    // The dot's rectangle was cleared to transparent (not the background colour) after it showed.
    EXPECT_EQ(frames[2].image.pixel(1, 0), kClear);
    EXPECT_EQ(frames[2].image.pixel(2, 0), kClear);
    EXPECT_EQ(frames[2].image.pixel(3, 1), kGreen);
    // The corner was put back as it was before it showed.
    EXPECT_EQ(frames[3].image.pixel(3, 1), kBlue);
    EXPECT_EQ(frames[3].image.pixel(0, 1), kGreen);
}

TEST(GifAnimation, InterlacedRowsLandWhereTheyBelong) {
    GifFrame plain = solid(0, 0, 3, 11, 0);
    for (std::size_t y = 0; y < 11; ++y) {
        for (std::size_t x = 0; x < 3; ++x) plain.indices[y * 3 + x] = std::uint8_t((y + x) % 4);
    }
    GifFrame interlaced = plain;
    interlaced.interlaced = true;
    const auto a = decoded(encode_gif(3, 11, kPalette, {plain}));
    const auto b = decoded(encode_gif(3, 11, kPalette, {interlaced}));
    ASSERT_EQ(a.frames().size(), 1u);
    ASSERT_EQ(b.frames().size(), 1u);
    EXPECT_EQ(b.frames()[0].image, a.frames()[0].image);
    EXPECT_EQ(b.frames()[0].image.pixel(0, 5), kGreen);
}

TEST(GifAnimation, KeepsTheFirst256Frames) {
    std::vector<GifFrame> frames;
    for (int i = 0; i < 300; ++i) {
        frames.push_back(solid(0, 0, 2, 2, std::uint8_t(i % 3)));
    }
    const auto image = decoded(encode_gif(2, 2, kPalette, frames));
    ASSERT_EQ(image.frames().size(), 256u);
    EXPECT_EQ(image.frames()[255].image.pixel(0, 0), kRed);  // frame 255 uses index 0
}

TEST(GifAnimation, ClipsFramesToTheCanvas) {
    const auto image =
        decoded(encode_gif(3, 3, kPalette, {solid(0, 0, 3, 3, 2), solid(2, 2, 5, 5, 0), solid(10, 10, 2, 2, 1)}));
    ASSERT_EQ(image.frames().size(), 3u);
    EXPECT_EQ(image.frames()[1].image.pixel(2, 2), kRed);
    EXPECT_EQ(image.frames()[1].image.pixel(1, 1), kBlue);
    EXPECT_EQ(image.frames()[2].image, image.frames()[1].image);  // beyond the canvas: a frame, nothing drawn

    // Frames with rows on the canvas but no column on it, put back as they were after showing.
    GifFrame at_edge = solid(3, 0, 2, 3, 1);
    at_edge.disposal = DISPOSE_PREVIOUS;
    GifFrame far_right = solid(60000, 1, 4, 1, 1);
    far_right.disposal = DISPOSE_PREVIOUS;
    const auto restored =
        decoded(encode_gif(3, 3, kPalette, {solid(0, 0, 3, 3, 2), at_edge, far_right, solid(0, 0, 1, 1, 0)}));
    ASSERT_EQ(restored.frames().size(), 4u);
    EXPECT_EQ(restored.frames()[1].image, restored.frames()[0].image);
    EXPECT_EQ(restored.frames()[2].image, restored.frames()[0].image);
    EXPECT_EQ(restored.frames()[3].image.pixel(0, 0), kRed);
    EXPECT_EQ(restored.frames()[3].image.pixel(2, 2), kBlue);
}

TEST(GifAnimation, RefusesSizesBeforeDecodingPixels) {
    struct Case {
        const char* name;
        Bytes gif;
        DecodeError error;
    };
    const Case cases[] = {
        {"wide canvas", encode_gif(1025, 10, kPalette, {solid(0, 0, 1, 1, 0)}),
         DecodeError::decode("embedded image: animation is 1025x10, larger than the 1024 px cap")},
        {"zero canvas", encode_gif(0, 5, kPalette, {solid(0, 0, 1, 1, 0)}),
         DecodeError::decode("embedded image: animation has zero dimensions")},
        {"frame wider than the cap", encode_gif(4, 4, kPalette, {solid(0, 0, 4, 4, 0), solid(0, 0, 2000, 1, 1)}),
         DecodeError::decode("embedded gif frame 1: frame is 2000x1, larger than the 1024 px cap")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = AnimatedImage::decode(c.gif);
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error(), c.error);
    }
}

TEST(GifAnimation, LargestCanvasDecodes) {
    const auto image = decoded(encode_gif(1024, 1024, kPalette, {solid(0, 0, 1024, 1024, 1)}));
    ASSERT_EQ(image.frames().size(), 1u);
    EXPECT_EQ(image.frames()[0].image.pixel(1023, 1023), kGreen);
}

TEST(GifAnimation, BrokenStreamsFailWithTheirStage) {
    const Bytes good = encode_gif(4, 4, kPalette, {solid(0, 0, 4, 4, 0), solid(0, 0, 4, 4, 1)});

    const std::string_view header_only = "GIF89a\x04";
    auto image = AnimatedImage::decode(Bytes(header_only.begin(), header_only.end()));
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().kind(), DecodeError::Kind::Open);
    EXPECT_TRUE(image.error().detail().starts_with("embedded gif: ")) << image.error().detail();

    Bytes cut(good.begin(), good.end() - 12);  // the second frame's pixels end early
    image = AnimatedImage::decode(cut);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().kind(), DecodeError::Kind::Decode);
    EXPECT_TRUE(image.error().detail().starts_with("embedded gif frame 1: ")) << image.error().detail();
}

TEST(GifAnimation, IsNotAStill) {
    const Bytes gif = encode_gif(2, 2, kPalette, {solid(0, 0, 2, 2, 0)});
    auto still = morvane::decoder::decode_embedded_image(gif);
    ASSERT_FALSE(still.has_value());
    EXPECT_EQ(still.error(),
              DecodeError::unsupported("embedded image: no portable decoder for Gif stills on this platform"));
}
