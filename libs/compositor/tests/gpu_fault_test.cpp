// GPU failures the device cannot be made to show here (a refused allocation, a lost device)
// caused through the device's allocation seam, and a canvas larger than the device can hold:
// each ends only its frame with an error that names the call and its result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device.hpp"
#include "gpu_fixture.hpp"
#include "targets.hpp"

namespace morvane::compositor {
namespace {

using namespace testing_support;

constexpr Rgba CLEAR{10, 20, 30, 255};
constexpr std::uint32_t W = 48;
constexpr std::uint32_t H = 32;

const CubeLut& invert_lut() {
    static const CubeLut lut = [] {
        auto parsed = CubeLut::parse("LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n");
        EXPECT_TRUE(parsed);
        return std::move(*parsed);
    }();
    return lut;
}

struct Scene {
    core::RgbaImage picture = core::RgbaImage::make(W, H);
    std::vector<std::uint8_t> luma = std::vector<std::uint8_t>(W * H, 180);
    std::vector<std::uint8_t> chroma = std::vector<std::uint8_t>(W * H / 2, 128);
    std::vector<PlaneView> planes{{luma, W}, {chroma, W}};

    Scene() {
        for (std::size_t i = 0; i < picture.data.size(); ++i) {
            picture.data[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 13);
        }
    }

    // Every kind of memory a frame takes: targets, staging, uniforms, a bitmap texture, video
    // planes, a LUT texture and the blur's offscreen route.
    std::vector<FrameItem> items() const {
        VideoFrameView video;
        video.pixels = std::span<const PlaneView>(planes);
        video.format = PixelFormat::Nv12;
        video.coded_width = W;
        video.coded_height = H;
        video.visible = {0, 0, W, H};
        Layer blurred = layer_at(BitmapContent{picture}, W / 2.0f, H / 2.0f, W, H);
        blurred.effects = {{"gaussian_blur", {3}}};
        Layer graded = layer_at(VideoContent{video}, W / 4.0f, H / 4.0f, W / 2.0f, H / 2.0f);
        graded.lut = LayerLut{{"invert.cube", 1, 1}, invert_lut(), 1.0f};
        return {blurred, graded, layer_at(SolidContent{{0, 200, 0, 128}}, W - 8.0f, 8, 16, 16)};
    }
};

const detail::Device& device() { return *gpu().context.device(); }

TEST(GpuFaults, ARefusedAllocationFailsOnlyItsFrameWithTheCallAndResult) {
    const Scene scene;
    const std::vector<FrameItem> items = scene.items();
    const core::RgbaImage expected = render_items(W, H, CLEAR, items);

    // The n-th allocation of a new compositor's first frame is refused, for every n the frame
    // reaches; the same compositor then draws the frame as if nothing had happened.
    std::uint64_t refused = 0;
    for (std::uint64_t n = 1;; ++n) {
        Compositor compositor(gpu().context);
        ImageSink sink;
        device().refuse_allocation(n);
        const auto result = compositor.render({W, H, CLEAR}, items, sink);
        device().refuse_allocation(0);
        if (result) {
            break;
        }
        ++refused;
        EXPECT_EQ(result.error().kind(), CompositorError::Kind::GpuCall);
        EXPECT_EQ(result.error().message(), "GPU call failed: vkAllocateMemory returned VK_ERROR_OUT_OF_DEVICE_MEMORY")
            << "allocation " << n;
        EXPECT_TRUE(sink.image().empty()) << "allocation " << n;
        EXPECT_FALSE(compositor.device_lost());

        const auto again = compositor.render({W, H, CLEAR}, items, sink);
        ASSERT_TRUE(again) << "allocation " << n << ": " << again.error().message();
        EXPECT_LE(max_difference(sink.image(), expected), 1) << "allocation " << n;
    }
    // Canvas, readback, three offscreen targets, staging, uniforms, textures: far more than one.
    EXPECT_GT(refused, 8u);
}

TEST(GpuFaults, ARefusalInALaterFrameKeepsTheTargetsAndTheNextFrameDraws) {
    const Scene scene;
    Compositor compositor(gpu().context);
    render_items(compositor, W, H, CLEAR, scene.items());
    const CanvasInfo before = *compositor.canvas_info();
    // The next frame reuses what the last one made and needs memory only for a new picture.
    const core::RgbaImage sticker = filled(5, 7, {200, 100, 0, 255});
    std::vector<FrameItem> items = scene.items();
    items.emplace_back(layer_at(BitmapContent{sticker}, 10, 10, 5, 7));
    const core::RgbaImage expected = render_items(W, H, CLEAR, items);

    ImageSink sink;
    device().refuse_allocation(1);
    const auto result = compositor.render({W, H, CLEAR}, items, sink);
    device().refuse_allocation(0);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CompositorError::Kind::GpuCall);
    EXPECT_EQ(result.error().detail(), "vkAllocateMemory");
    EXPECT_EQ(result.error().result(), "VK_ERROR_OUT_OF_DEVICE_MEMORY");

    EXPECT_LE(max_difference(render_items(compositor, W, H, CLEAR, items), expected), 1);
    EXPECT_EQ(compositor.canvas_info()->canvas_generation, before.canvas_generation);
}

TEST(GpuFaults, AFrameLikeTheLastNeedsNoNewDeviceMemory) {
    // Targets, staging, uniforms, the LUT, the picture's and the video's textures all come from
    // what the previous frame used: with every allocation refused the frame still draws.
    const Scene scene;
    const std::vector<FrameItem> items = scene.items();
    Compositor compositor(gpu().context);
    const core::RgbaImage expected = render_items(compositor, W, H, CLEAR, items);
    ImageSink sink;
    device().refuse_allocation(1);
    const auto result = compositor.render({W, H, CLEAR}, items, sink);
    device().refuse_allocation(0);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(sink.image(), expected);
}

TEST(GpuFaults, ALostDeviceEndsTheCompositorWhichSaysSo) {
    const Scene scene;
    const std::vector<FrameItem> items = scene.items();
    Compositor compositor(gpu().context);
    ImageSink sink;
    device().refuse_allocation(1, VK_ERROR_DEVICE_LOST);
    const auto result = compositor.render({W, H, CLEAR}, items, sink);
    device().refuse_allocation(0);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CompositorError::Kind::DeviceLost);
    EXPECT_EQ(result.error().message(), "GPU device lost: vkAllocateMemory returned VK_ERROR_DEVICE_LOST");
    EXPECT_TRUE(compositor.device_lost());

    // Nothing is asked of the device again: even an empty frame reports the loss.
    const std::vector<FrameItem> none;
    const auto later = compositor.render({W, H, CLEAR}, none, sink);
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error(), result.error());
    EXPECT_TRUE(sink.image().empty());
}

TEST(GpuFaults, ACanvasLargerThanTheDeviceHoldsIsRefusedBeforeAnyAllocation) {
    const detail::Device& d = device();
    const std::uint32_t limit = d.max_texture_dimension_2d();
    std::uint32_t side = 1024;
    while (side < limit && detail::canvas_fits(d, side, side)) {
        side = std::min(limit, side * 2);
    }
    if (detail::canvas_fits(d, side, side)) {
        GTEST_SKIP() << "every canvas within the texture limit fits this device's memory";
    }
    Compositor compositor(gpu().context);
    ImageSink sink;
    const std::vector<FrameItem> none;
    // The first allocation would be refused as a lost device: none may be attempted.
    device().refuse_allocation(1, VK_ERROR_DEVICE_LOST);
    const auto result = compositor.render({side, side, CLEAR}, none, sink);
    device().refuse_allocation(0);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(),
              "invalid canvas dimensions: " + std::to_string(side) + "x" + std::to_string(side));
    EXPECT_FALSE(compositor.canvas_info());
    EXPECT_TRUE(sink.image().empty());
    EXPECT_TRUE(pixel_near(render_items(compositor, 4, 4, CLEAR, none), 3, 3, CLEAR, 0));
}

}  // namespace
}  // namespace morvane::compositor
