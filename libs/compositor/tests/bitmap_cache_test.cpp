// Keyed bitmaps: a key names its pixels, so its texture is uploaded once and kept across frames
// while frames draw it; what an abandoned frame uploaded is never kept.
#include <gtest/gtest.h>

#include <vector>

#include "gpu_fixture.hpp"

namespace morvane::compositor {
namespace {

using namespace testing_support;

constexpr Rgba BLACK{0, 0, 0, 255};
constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};

Layer full(BitmapContent content) { return layer_at(content, 8, 8, 16, 16); }

TEST(KeyedBitmaps, AKeyIsUploadedOnceAndItsImageNotReadAgain) {
    Compositor compositor(gpu().context);
    const core::SharedImage red = core::SharedImage::make(filled(16, 16, RED));
    const core::RgbaImage blue = filled(16, 16, BLUE);
    const auto draw = [&](BitmapContent content) {
        return render_items(compositor, 16, 16, BLACK, items_of({full(content)}));
    };
    EXPECT_TRUE(pixel_near(draw(bitmap_of(red)), 8, 8, RED));
    EXPECT_EQ(compositor.bitmap_cache_size(), 1u);
    // The key promises the pixels: the texture made for it is drawn, whatever image comes along.
    EXPECT_TRUE(pixel_near(draw(BitmapContent{blue, red.key}), 8, 8, RED));
    EXPECT_EQ(compositor.bitmap_cache_size(), 1u);
    // Without a key the image is read every frame; another key is another texture.
    EXPECT_TRUE(pixel_near(draw(BitmapContent{blue}), 8, 8, BLUE));
    const core::SharedImage shared_blue = core::SharedImage::make(blue);
    EXPECT_TRUE(pixel_near(draw(bitmap_of(shared_blue)), 8, 8, BLUE));
    EXPECT_EQ(compositor.bitmap_cache_size(), 2u);
}

TEST(KeyedBitmaps, AnAbandonedFrameKeepsNoTextureItUploaded) {
    Compositor compositor(gpu().context);
    const core::SharedImage red = core::SharedImage::make(filled(16, 16, RED));
    const core::RgbaImage empty;
    ImageSink sink;
    const auto refused =
        compositor.render({16, 16, BLACK}, items_of({full(bitmap_of(red)), full(BitmapContent{empty})}), sink);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "malformed frame: rgba bitmap is 0x0");
    EXPECT_EQ(compositor.bitmap_cache_size(), 0u);
    EXPECT_TRUE(pixel_near(render_items(compositor, 16, 16, BLACK, items_of({full(bitmap_of(red))})), 8, 8, RED));
    EXPECT_EQ(compositor.bitmap_cache_size(), 1u);
}

TEST(KeyedBitmaps, TheSinkKeepsItsBytesForFramesOfOneSize) {
    Compositor compositor(gpu().context);
    ImageSink sink;
    const std::vector<FrameItem> none;
    ASSERT_TRUE(compositor.render({16, 16, RED}, none, sink));
    const std::uint8_t* bytes = sink.image().data.data();
    ASSERT_TRUE(compositor.render({16, 16, BLUE}, none, sink));
    EXPECT_EQ(sink.image().data.data(), bytes);
    EXPECT_TRUE(pixel_near(sink.image(), 15, 15, BLUE, 0));
    ASSERT_TRUE(compositor.render({8, 4, RED}, none, sink));
    EXPECT_EQ(sink.image().data.size(), 8u * 4 * 4);
    EXPECT_TRUE(pixel_near(sink.image(), 7, 3, RED, 0));
}

}  // namespace
}  // namespace morvane::compositor
