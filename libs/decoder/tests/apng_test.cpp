#include "morvane/decoder/animation.hpp"

#include "animation_test_media.hpp"

#include <gtest/gtest.h>

using morvane::decoder::AnimatedImage;
using morvane::decoder::DecodeError;
using namespace morvane::decoder::testing;

using Pixel = std::array<std::uint8_t, 4>;

namespace {

constexpr Pixel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kHalfRed{255, 0, 0, 128}, kClear{0, 0, 0, 0};

ApngFrame frame(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, Pixel pixel) {
    return {.x = x, .y = y, .width = w, .height = h, .rgba = solid_pixels(w, h, pixel)};
}

std::vector<morvane::decoder::AnimatedFrame> frames_of(const Bytes& apng) {
    auto image = AnimatedImage::decode(apng);
    EXPECT_TRUE(image.has_value()) << image.error().message();
    return image ? image->frames() : std::vector<morvane::decoder::AnimatedFrame>{};
}

}  // namespace

TEST(ApngAnimation, FrameTimesFollowTheDelayFraction) {
    struct Case {
        std::uint16_t num, den;
        std::uint32_t ms;
    };
    const Case cases[] = {{1, 3, 333}, {2, 0, 20}, {0, 10, 100}, {1, 1000, 1}, {1, 2001, 100}, {65535, 1, 65535000}};
    std::vector<ApngFrame> frames;
    for (const Case& c : cases) {
        ApngFrame f = frame(0, 0, 2, 2, kRed);
        f.delay_num = c.num;
        f.delay_den = c.den;
        frames.push_back(f);
    }
    const auto decoded = frames_of(make_apng(2, 2, frames));
    ASSERT_EQ(decoded.size(), std::size(cases));
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i].duration_ms, cases[i].ms) << cases[i].num << "/" << cases[i].den;
    }
}

TEST(ApngAnimation, BlendsAndDisposesFrameByFrame) {
    ApngFrame base = frame(0, 0, 3, 1, kBlue);
    ApngFrame over = frame(1, 0, 1, 1, kHalfRed);
    over.blend = 1;                                  // over
    over.dispose = 2;                                // previous
    ApngFrame source = frame(2, 0, 1, 1, kHalfRed);  // blend source
    source.dispose = 1;                              // background
    ApngFrame last = frame(0, 0, 1, 1, kRed);
    const auto decoded = frames_of(make_apng(3, 1, {base, over, source, last}));
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[1].image.pixel(1, 0), (Pixel{128, 0, 127, 255}));
    EXPECT_EQ(decoded[2].image.pixel(1, 0), kBlue);     // restored after frame 1
    EXPECT_EQ(decoded[2].image.pixel(2, 0), kHalfRed);  // copied, not blended
    EXPECT_EQ(decoded[3].image.pixel(2, 0), kClear);    // cleared after frame 2
    EXPECT_EQ(decoded[3].image.pixel(0, 0), kRed);
}

TEST(ApngAnimation, PreviousOnTheFirstFrameClearsIt) {
    ApngFrame first = frame(0, 0, 2, 2, kRed);
    first.dispose = 2;
    const auto decoded = frames_of(make_apng(2, 2, {first, frame(0, 0, 1, 1, kBlue)}));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].image.pixel(1, 1), kRed);
    EXPECT_EQ(decoded[1].image.pixel(1, 1), kClear);
    EXPECT_EQ(decoded[1].image.pixel(0, 0), kBlue);
}

TEST(ApngAnimation, HiddenDefaultImageIsNotAFrame) {
    const auto decoded = frames_of(make_apng(2, 2, {frame(0, 0, 1, 1, kRed), frame(1, 1, 1, 1, kBlue)},
                                             {.hidden_default = solid_pixels(2, 2, {0, 255, 0, 255})}));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].image.pixel(0, 0), kRed);
    EXPECT_EQ(decoded[0].image.pixel(1, 1), kClear);
    EXPECT_EQ(decoded[1].image.pixel(1, 1), kBlue);
}

TEST(ApngAnimation, ClipsFramesAndStopsAtTheCap) {
    auto decoded =
        frames_of(make_apng(2, 2, {frame(0, 0, 2, 2, kBlue), frame(1, 1, 3, 3, kRed), frame(5, 0, 1, 1, kClear)}));
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[1].image.pixel(1, 1), kRed);
    EXPECT_EQ(decoded[1].image.pixel(0, 0), kBlue);
    EXPECT_EQ(decoded[2].image, decoded[1].image);

    // Past the right edge with rows on the canvas, disposed to the previous canvas.
    ApngFrame past_edge = frame(2, 0, 1, 2, kRed);
    past_edge.dispose = 2;
    decoded = frames_of(make_apng(2, 2, {frame(0, 0, 2, 2, kBlue), past_edge, frame(0, 0, 1, 1, kRed)}));
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[1].image, decoded[0].image);
    EXPECT_EQ(decoded[2].image.pixel(0, 0), kRed);
    EXPECT_EQ(decoded[2].image.pixel(1, 1), kBlue);

    std::vector<ApngFrame> many(300, frame(0, 0, 1, 1, kRed));
    // A count that claims more frames than the file holds does not matter past the cap.
    decoded = frames_of(make_apng(1, 1, many, {.frame_count = 1000}));
    EXPECT_EQ(decoded.size(), 256u);
}

TEST(ApngAnimation, PlainPngIsOneFrame) {
    const auto decoded = frames_of(rgba_png(3, 2, solid_pixels(3, 2, kRed)));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].duration_ms, 100u);
    EXPECT_EQ(decoded[0].image.pixel(2, 1), kRed);
}

TEST(ApngAnimation, BadFramesFailWithTheirIndex) {
    Bytes corrupt = make_apng(2, 2, {frame(0, 0, 2, 2, kRed), frame(0, 0, 2, 2, kBlue)});
    corrupt[corrupt.size() - 20] ^= 0x5a;  // inside the last fdAT: its checksum no longer matches

    struct Case {
        const char* name;
        Bytes apng;
        DecodeError error;
    };
    const Case cases[] = {
        {"oversized frame", make_apng(4, 4, {frame(0, 0, 4, 4, kRed), frame(0, 0, 2000, 1, kBlue)}),
         DecodeError::decode("embedded png frame 1: frame is 2000x1, larger than the 1024 px cap")},
        {"oversized canvas", make_apng(1025, 10, {frame(0, 0, 1025, 10, kRed)}),
         DecodeError::decode("embedded image: animation is 1025x10, larger than the 1024 px cap")},
        {"frame data without frame control",
         make_apng(2, 2, {frame(0, 0, 2, 2, kRed), frame(0, 0, 2, 2, kBlue)}, {.drop_fctl_of_second = true}),
         DecodeError::decode("embedded png frame 1: missing frame control")},
        {"fewer frames than announced", make_apng(2, 2, {frame(0, 0, 2, 2, kRed)}, {.frame_count = 2}),
         DecodeError::decode("embedded png frame 1: no more frames before the end of the image")},
        {"damaged frame data", corrupt, DecodeError::decode("embedded png frame 1: fdAT chunk has a bad checksum")},
        {"no frames", make_apng(2, 2, {frame(0, 0, 2, 2, kRed)}, {.frame_count = 0}),
         DecodeError::decode("embedded image: animation decoded to zero frames")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = AnimatedImage::decode(c.apng);
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error(), c.error) << image.error().message();
    }
}

TEST(ApngAnimation, UndecodableFramePixelsAreDecodeErrors) {
    // A frame whose zlib stream is not a zlib stream, with a valid checksum around it.
    Bytes apng = make_apng(2, 2, {frame(0, 0, 2, 2, kRed)});
    const Bytes junk = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::size_t idat = std::string_view(reinterpret_cast<const char*>(apng.data()), apng.size()).find("IDAT") - 4;
    Bytes rebuilt(apng.begin(), apng.begin() + std::ptrdiff_t(idat));
    const Bytes chunk = png_chunk("IDAT", junk);
    rebuilt.insert(rebuilt.end(), chunk.begin(), chunk.end());
    const Bytes end = png_chunk("IEND", {});
    rebuilt.insert(rebuilt.end(), end.begin(), end.end());
    auto image = AnimatedImage::decode(rebuilt);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().kind(), DecodeError::Kind::Decode);
    EXPECT_TRUE(image.error().detail().starts_with("embedded png frame 0: ")) << image.error().detail();

    Bytes header = apng;
    header[20] ^= 0x01;  // inside IHDR
    image = AnimatedImage::decode(header);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().kind(), DecodeError::Kind::Open);
    EXPECT_TRUE(image.error().detail().starts_with("embedded png: ")) << image.error().detail();
}
