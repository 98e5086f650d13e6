#include <gtest/gtest.h>

#include "gpu_fixture.hpp"

namespace morvane::compositor {
namespace {

using namespace testing_support;

TEST(Frame, EmptyListReadsBackTheClearColourExactly) {
    const core::RgbaImage image = render(32, 16, {255, 0, 0, 255}, {});
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 16u);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            ASSERT_TRUE(pixel_near(image, x, y, {255, 0, 0, 255}, 0));
        }
    }
}

struct RowCase {
    std::uint32_t width;
    std::uint32_t padded;
};

std::string readback_label(const RowCase& c) { return "width_" + std::to_string(c.width); }

void PrintTo(const RowCase& c, std::ostream* os) { *os << readback_label(c); }

class ReadbackRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(ReadbackRows, PadsTheCopyButNotTheSink) {
    const RowCase c = GetParam();
    EXPECT_EQ(padded_row_bytes(c.width), c.padded);
    // A two-colour clear per row would not show a shifted row; a layer in the last column does.
    Layer edge = layer_at(SolidContent{{0, 255, 0, 255}}, c.width - 0.5f, 1.5f, 1, 3);
    const core::RgbaImage image = render(c.width, 3, {10, 20, 30, 255}, {edge});
    ASSERT_EQ(image.data.size(), std::size_t{c.width} * 3 * 4);
    const auto info = gpu().compositor.canvas_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->padded_row_bytes, c.padded);
    for (std::uint32_t y = 0; y < 3; ++y) {
        EXPECT_TRUE(pixel_near(image, c.width - 1, y, {0, 255, 0, 255}, 0));
        if (c.width > 1) {
            EXPECT_TRUE(pixel_near(image, 0, y, {10, 20, 30, 255}, 0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ReadbackRows,
                         ::testing::Values(RowCase{1, 256}, RowCase{64, 256}, RowCase{65, 512}, RowCase{1920, 7680},
                                           RowCase{1921, 7936}),
                         [](const auto& param_info) { return readback_label(param_info.param); });

TEST(Frame, SameSizeReusesTargetsAndANewSizeRecreatesBoth) {
    render(40, 30, {0, 0, 0, 255}, {});
    const CanvasInfo first = *gpu().compositor.canvas_info();
    render(40, 30, {0, 0, 0, 255}, {});
    const CanvasInfo same = *gpu().compositor.canvas_info();
    EXPECT_EQ(same.canvas_generation, first.canvas_generation);
    EXPECT_EQ(same.pool_generation, first.pool_generation);

    const core::RgbaImage resized = render(50, 20, {0, 0, 255, 255}, {});
    const CanvasInfo other = *gpu().compositor.canvas_info();
    EXPECT_EQ(other.canvas_generation, first.canvas_generation + 1);
    EXPECT_EQ(other.pool_generation, first.pool_generation + 1);
    EXPECT_EQ(other.width, 50u);
    EXPECT_EQ(other.height, 20u);
    EXPECT_TRUE(pixel_near(resized, 49, 19, {0, 0, 255, 255}, 0));
}

struct CanvasCase {
    std::uint32_t width;
    std::uint32_t height;
    const char* message;
};

std::string canvas_label(const CanvasCase& c) { return std::to_string(c.width) + "x" + std::to_string(c.height); }

void PrintTo(const CanvasCase& c, std::ostream* os) { *os << canvas_label(c); }

class InvalidCanvas : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(InvalidCanvas, IsRefusedWithoutTouchingTheSink) {
    const CanvasCase c = GetParam();
    ImageSink sink;
    const std::vector<FrameItem> none;
    ASSERT_TRUE(gpu().compositor.render({4, 4, {1, 2, 3, 4}}, none, sink));
    const core::RgbaImage before = sink.image();
    const auto result = gpu().compositor.render({c.width, c.height, {0, 0, 0, 255}}, none, sink);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CompositorError::Kind::InvalidCanvas);
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_EQ(sink.image(), before);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InvalidCanvas,
                         ::testing::Values(CanvasCase{0, 1080, "invalid canvas dimensions: 0x1080"},
                                           CanvasCase{1920, 0, "invalid canvas dimensions: 1920x0"},
                                           CanvasCase{0, 0, "invalid canvas dimensions: 0x0"},
                                           CanvasCase{4000000000u, 8, "invalid canvas dimensions: 4000000000x8"}),
                         [](const auto& param_info) { return canvas_label(param_info.param); });

TEST(Frame, AFailingLayerEndsTheFrameAndKeepsThePreviousPixels) {
    ImageSink sink;
    const std::vector<FrameItem> none;
    ASSERT_TRUE(gpu().compositor.render({8, 8, {9, 9, 9, 255}}, none, sink));
    const core::RgbaImage before = sink.image();

    const core::RgbaImage empty_bitmap;
    const std::vector<FrameItem> items = items_of({
        layer_at(SolidContent{{255, 0, 0, 255}}, 4, 4, 8, 8),
        layer_at(BitmapContent{empty_bitmap}, 4, 4, 8, 8),
        layer_at(SolidContent{{0, 255, 0, 255}}, 4, 4, 8, 8),
    });
    const auto result = gpu().compositor.render({8, 8, {0, 0, 0, 255}}, items, sink);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "malformed frame: rgba bitmap is 0x0");
    EXPECT_EQ(sink.image(), before);

    // The compositor is still usable afterwards.
    const core::RgbaImage after = render(8, 8, {0, 0, 0, 255}, {layer_at(SolidContent{{0, 255, 0, 255}}, 4, 4, 8, 8)});
    EXPECT_TRUE(pixel_near(after, 3, 3, {0, 255, 0, 255}, 0));
}

TEST(Frame, LaterItemsDrawOverEarlierOnes) {
    const core::RgbaImage image = render(10, 10, {0, 0, 0, 255},
                                         {layer_at(SolidContent{{255, 0, 0, 255}}, 5, 5, 10, 10),
                                          layer_at(SolidContent{{0, 0, 255, 255}}, 2.5f, 5, 5, 10)});
    EXPECT_TRUE(pixel_near(image, 1, 5, {0, 0, 255, 255}, 0));
    EXPECT_TRUE(pixel_near(image, 8, 5, {255, 0, 0, 255}, 0));
}

TEST(Frame, ManyLayersAndLargeUploadsInOneFrame) {
    // More layers than one descriptor pool holds and a bitmap larger than one staging chunk.
    const core::RgbaImage big = filled(2600, 1800, {0, 128, 255, 255});
    std::vector<Layer> layers;
    layers.push_back(layer_at(BitmapContent{big}, 32, 32, 64, 64));
    for (int i = 0; i < 300; ++i) {
        layers.push_back(layer_at(SolidContent{{static_cast<std::uint8_t>(i % 256), 0, 0, 255}}, 48, 48, 32, 32));
    }
    const core::RgbaImage image = render(64, 64, {0, 0, 0, 255}, std::move(layers));
    EXPECT_TRUE(pixel_near(image, 10, 10, {0, 128, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 48, 48, {299 % 256, 0, 0, 255}, 0));
    // And the next frame recycles what this one grew.
    const core::RgbaImage next = render(64, 64, {0, 0, 0, 255}, {layer_at(BitmapContent{big}, 32, 32, 64, 64)});
    EXPECT_TRUE(pixel_near(next, 48, 48, {0, 128, 255, 255}));
}

}  // namespace
}  // namespace morvane::compositor
