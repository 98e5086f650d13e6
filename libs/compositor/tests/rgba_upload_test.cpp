#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "rgba_upload.hpp"

namespace morvane::compositor::detail {
namespace {

core::RgbaImage one_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return core::RgbaImage{{r, g, b, a}, 1, 1};
}

struct PremultiplyCase {
    std::array<std::uint8_t, 4> in;
    std::array<std::uint8_t, 4> out;
};

std::string premultiply_label(const PremultiplyCase& c) {
    return "rgba_" + std::to_string(c.in[0]) + "_" + std::to_string(c.in[1]) + "_" + std::to_string(c.in[2]) + "_" +
           std::to_string(c.in[3]);
}

void PrintTo(const PremultiplyCase& c, std::ostream* os) { *os << premultiply_label(c); }

class Premultiply : public ::testing::TestWithParam<PremultiplyCase> {};

TEST_P(Premultiply, RoundsEachColourTimesAlpha) {
    const auto& c = GetParam();
    const auto upload = prepare_rgba_upload(one_pixel(c.in[0], c.in[1], c.in[2], c.in[3]), 4, 16);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->pixels, std::vector<std::uint8_t>(c.out.begin(), c.out.end()));
    EXPECT_EQ(upload->width, 1u);
    EXPECT_EQ(upload->height, 1u);
}

INSTANTIATE_TEST_SUITE_P(Pixels, Premultiply,
                         ::testing::Values(PremultiplyCase{{255, 128, 0, 128}, {128, 64, 0, 128}},
                                           PremultiplyCase{{255, 255, 255, 0}, {0, 0, 0, 0}},
                                           PremultiplyCase{{12, 200, 77, 255}, {12, 200, 77, 255}},
                                           PremultiplyCase{{1, 254, 128, 1}, {0, 1, 1, 1}}),
                         [](const auto& param_info) { return premultiply_label(param_info.param); });

struct FitCase {
    std::uint32_t width, height, limit, fitted_width, fitted_height;
};

std::string fit_label(const FitCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_within_" + std::to_string(c.limit);
}

void PrintTo(const FitCase& c, std::ostream* os) { *os << fit_label(c); }

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, KeepsTheAspectAndMakesTheLongerSideTheLimit) {
    const FitCase& c = GetParam();
    const auto [w, h] = fit_size(c.width, c.height, c.limit);
    EXPECT_EQ(w, c.fitted_width);
    EXPECT_EQ(h, c.fitted_height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Fit,
                         ::testing::Values(FitCase{10000, 5000, 8192, 8192, 4096},
                                           FitCase{5000, 10000, 8192, 4096, 8192}, FitCase{100000, 1, 100, 100, 1},
                                           FitCase{300, 200, 100, 100, 67}, FitCase{3, 2, 2, 2, 1}),
                         [](const auto& param_info) { return fit_label(param_info.param); });

TEST(RgbaUpload, ImagesWithinTheLimitAreNotResampled) {
    core::RgbaImage image = core::RgbaImage::make(8, 8);
    image.data[0] = 200;
    image.data[3] = 255;
    const auto upload = prepare_rgba_upload(image, image.data.size(), 8);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->width, 8u);
    EXPECT_EQ(upload->height, 8u);
    EXPECT_EQ(upload->pixels, image.data);
}

TEST(RgbaUpload, AZeroLimitFailsForAnyImage) {
    const auto upload = prepare_rgba_upload(one_pixel(1, 2, 3, 4), 4, 0);
    ASSERT_FALSE(upload);
    EXPECT_EQ(upload.error().message(), "malformed frame: GPU reports a zero 2D texture limit");
}

TEST(RgbaUpload, OversizedImagesAreScaledToTheLimit) {
    core::RgbaImage image = core::RgbaImage::make(300, 150);
    for (std::size_t i = 0; i < image.data.size(); i += 4) {
        image.data[i] = 40;
        image.data[i + 1] = 80;
        image.data[i + 2] = 160;
        image.data[i + 3] = 255;
    }
    const auto upload = prepare_rgba_upload(image, image.data.size(), 100);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->width, 100u);
    EXPECT_EQ(upload->height, 50u);
    ASSERT_EQ(upload->pixels.size(), 100u * 50 * 4);
    // A flat picture stays flat: the weights of every output sample sum to one.
    for (std::size_t i = 0; i < upload->pixels.size(); i += 4) {
        ASSERT_EQ(upload->pixels[i], 40);
        ASSERT_EQ(upload->pixels[i + 1], 80);
        ASSERT_EQ(upload->pixels[i + 2], 160);
        ASSERT_EQ(upload->pixels[i + 3], 255);
    }
}

TEST(RgbaUpload, ScaledColourNeverExceedsItsAlpha) {
    // Stripes of translucent white beside opaque black: colour falls where alpha rises, so the
    // filter's ringing pushes colour above alpha on the white side unless it is clamped.
    core::RgbaImage image = core::RgbaImage::make(64, 4);
    for (std::uint32_t x = 0; x < 64; ++x) {
        const bool white = (x / 4) % 2 == 0;
        for (std::uint32_t y = 0; y < 4; ++y) {
            std::uint8_t* p = &image.data[(std::size_t{y} * 64 + x) * 4];
            p[0] = p[1] = p[2] = white ? 255 : 0;
            p[3] = white ? 200 : 255;
        }
    }
    const auto upload = prepare_rgba_upload(image, image.data.size(), 40);
    ASSERT_TRUE(upload);
    ASSERT_EQ(upload->width, 40u);
    bool any_colour = false;
    for (std::size_t i = 0; i < upload->pixels.size(); i += 4) {
        const std::uint8_t a = upload->pixels[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            ASSERT_LE(upload->pixels[i + c], a) << "pixel " << i / 4;
        }
        any_colour = any_colour || upload->pixels[i] > 100;
    }
    EXPECT_TRUE(any_colour);
}

TEST(RgbaUpload, AShortBufferIsRefusedBeforeResampling) {
    // The caller's byte count is smaller than the image: the premultiplied copy cannot hold it.
    const core::RgbaImage image = core::RgbaImage::make(20, 2);
    const auto upload = prepare_rgba_upload(image, 40, 10);
    ASSERT_FALSE(upload);
    EXPECT_EQ(upload.error().message(), "malformed frame: invalid RGBA upload buffer");
}

}  // namespace
}  // namespace morvane::compositor::detail
