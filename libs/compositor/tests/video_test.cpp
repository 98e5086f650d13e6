// Decoded video planes against known pixels: matrices and ranges, NV12 against I420, the
// visible rectangle, the frame's rotation, the fx variant and every refused frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gpu_fixture.hpp"

namespace morvane::compositor {
namespace {

using namespace testing_support;

struct Yuv {
    std::uint8_t y, cb, cr;
};
using Picture = std::function<Yuv(std::uint32_t x, std::uint32_t y)>;

// Planes in memory and the frame view that borrows them. Chroma is taken at even positions.
struct TestFrame {
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<PlaneView> planes;
    VideoFrameView view;

    TestFrame(PixelFormat format, std::uint32_t w, std::uint32_t h, const Picture& picture, std::uint32_t padding = 0) {
        const std::uint32_t cw = (w + 1) / 2;
        const std::uint32_t ch = (h + 1) / 2;
        const std::uint32_t y_stride = w + padding;
        std::vector<std::uint8_t> luma(std::size_t{y_stride} * h, 0);
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                luma[y * y_stride + x] = picture(x, y).y;
            }
        }
        buffers.push_back(std::move(luma));
        if (format == PixelFormat::Nv12) {
            const std::uint32_t stride = cw * 2 + padding;
            std::vector<std::uint8_t> uv(std::size_t{stride} * ch, 0);
            for (std::uint32_t y = 0; y < ch; ++y) {
                for (std::uint32_t x = 0; x < cw; ++x) {
                    const Yuv s = picture(std::min(2 * x, w - 1), std::min(2 * y, h - 1));
                    uv[y * stride + 2 * x] = s.cb;
                    uv[y * stride + 2 * x + 1] = s.cr;
                }
            }
            buffers.push_back(std::move(uv));
        } else {
            for (const bool red : {false, true}) {
                const std::uint32_t stride = cw + padding;
                std::vector<std::uint8_t> plane(std::size_t{stride} * ch, 0);
                for (std::uint32_t y = 0; y < ch; ++y) {
                    for (std::uint32_t x = 0; x < cw; ++x) {
                        const Yuv s = picture(std::min(2 * x, w - 1), std::min(2 * y, h - 1));
                        plane[y * stride + x] = red ? s.cr : s.cb;
                    }
                }
                buffers.push_back(std::move(plane));
            }
        }
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            const std::uint32_t width = i == 0 ? w : (format == PixelFormat::Nv12 ? cw * 2 : cw);
            planes.push_back({buffers[i], width + padding});
        }
        view.pixels = std::span<const PlaneView>(planes);
        view.format = format;
        view.coded_width = w;
        view.coded_height = h;
        view.visible = {0, 0, w, h};
    }

    TestFrame(const TestFrame&) = delete;
};

Picture flat(Yuv s) {
    return [s](std::uint32_t, std::uint32_t) { return s; };
}

// ---- conversion ----

struct ConversionCase {
    const char* name;
    YuvMatrix matrix;
    bool full_range;
    Yuv sample;
    Rgba expected;
};

using ConversionParam = std::tuple<ConversionCase, PixelFormat>;

std::string conversion_label(const ConversionParam& p) {
    return std::string(std::get<0>(p).name) + (std::get<1>(p) == PixelFormat::Nv12 ? "_nv12" : "_i420");
}

void PrintTo(const ConversionParam& p, std::ostream* os) { *os << conversion_label(p); }

class Conversion : public ::testing::TestWithParam<ConversionParam> {};

TEST_P(Conversion, GivesTheMatrixColour) {
    const auto& [c, format] = GetParam();
    TestFrame frame(format, 8, 8, flat(c.sample));
    frame.view.matrix = c.matrix;
    frame.view.full_range = c.full_range;
    const core::RgbaImage image = render(8, 8, {0, 0, 255, 255}, {layer_at(VideoContent{frame.view}, 4, 4, 8, 8)});
    EXPECT_TRUE(pixel_near(image, 3, 3, c.expected));
}

// Expected colours follow the published coefficient tables (four places).
INSTANTIATE_TEST_SUITE_P(
    Samples, Conversion,
    ::testing::Combine(
        ::testing::Values(
            ConversionCase{"bt601_limited_red", YuvMatrix::Bt601, false, {81, 90, 240}, {254, 0, 0, 255}},
            ConversionCase{"bt601_limited_black", YuvMatrix::Bt601, false, {16, 128, 128}, {0, 0, 0, 255}},
            ConversionCase{"bt601_limited_white", YuvMatrix::Bt601, false, {235, 128, 128}, {255, 255, 255, 255}},
            ConversionCase{"bt601_full_white", YuvMatrix::Bt601, true, {255, 128, 128}, {255, 255, 255, 255}},
            ConversionCase{"bt709_full_white", YuvMatrix::Bt709, true, {255, 128, 128}, {255, 255, 255, 255}},
            ConversionCase{"bt2020_full_white", YuvMatrix::Bt2020, true, {255, 128, 128}, {255, 255, 255, 255}},
            ConversionCase{"bt709_limited_red", YuvMatrix::Bt709, false, {63, 102, 240}, {255, 1, 0, 255}},
            ConversionCase{"bt709_limited_mid", YuvMatrix::Bt709, false, {126, 90, 180}, {221, 108, 48, 255}},
            ConversionCase{"unknown_is_bt709", YuvMatrix::Unknown, false, {126, 90, 180}, {221, 108, 48, 255}},
            ConversionCase{"bt2020_full_mid", YuvMatrix::Bt2020, true, {100, 150, 90}, {44, 118, 141, 255}},
            ConversionCase{"bt601_full_mid", YuvMatrix::Bt601, true, {100, 150, 90}, {47, 120, 139, 255}}),
        ::testing::Values(PixelFormat::Yuv420p, PixelFormat::Nv12)),
    [](const auto& param_info) { return conversion_label(param_info.param); });

TEST(Video, Nv12AndI420OfOnePictureGiveTheSameColours) {
    const Picture gradient = [](std::uint32_t x, std::uint32_t y) {
        return Yuv{static_cast<std::uint8_t>(16 + 12 * x + y), static_cast<std::uint8_t>(60 + 8 * x),
                   static_cast<std::uint8_t>(200 - 6 * y)};
    };
    TestFrame nv12(PixelFormat::Nv12, 16, 16, gradient, 3);
    TestFrame i420(PixelFormat::Yuv420p, 16, 16, gradient);
    const auto draw = [](const TestFrame& f) {
        return render(40, 24, {0, 0, 0, 255}, {layer_at(VideoContent{f.view}, 20, 12, 40, 24)});
    };
    const core::RgbaImage a = draw(nv12);
    const core::RgbaImage b = draw(i420);
    EXPECT_LE(max_difference(a, b), 1);
    EXPECT_GT(max_difference(a, render(40, 24, {0, 0, 0, 255}, {})), 50) << "the picture was drawn";
}

TEST(Video, PaddingRowsBelowTheVisibleRectNeverShow) {
    // 16 x 16 visible inside a 16 x 18 coded picture whose last rows are white.
    const Picture padded = [](std::uint32_t, std::uint32_t y) {
        return y < 16 ? Yuv{16, 128, 128} : Yuv{235, 128, 128};
    };
    TestFrame frame(PixelFormat::Nv12, 16, 18, padded);
    frame.view.visible = {0, 0, 16, 16};
    frame.view.matrix = YuvMatrix::Bt601;
    const core::RgbaImage image = render(16, 16, {0, 0, 255, 255}, {layer_at(VideoContent{frame.view}, 8, 8, 16, 16)});
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            ASSERT_TRUE(pixel_near(image, x, y, {0, 0, 0, 255}));
        }
    }
}

TEST(Video, FrameRotationTurnsThePictureClockwise) {
    // Left half white, right half black; one quarter turn puts the left half on top.
    const Picture halves = [](std::uint32_t x, std::uint32_t) {
        return x < 4 ? Yuv{235, 128, 128} : Yuv{16, 128, 128};
    };
    TestFrame frame(PixelFormat::Yuv420p, 8, 4, halves);
    frame.view.rotation = ClockwiseQuarterTurns::Deg90;
    const core::RgbaImage image =
        render(100, 100, {0, 0, 255, 255}, {layer_at(VideoContent{frame.view}, 50, 50, 100, 50)});
    EXPECT_TRUE(pixel_near(image, 50, 10, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 50, 90, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_near(image, 10, 50, {0, 0, 255, 255}, 0));
    EXPECT_TRUE(pixel_near(image, 90, 50, {0, 0, 255, 255}, 0));
}

TEST(Video, OddSizesUseRoundedUpChromaPlanes) {
    TestFrame frame(PixelFormat::Yuv420p, 15, 9, flat({235, 128, 128}));
    const core::RgbaImage image =
        render(15, 9, {0, 0, 0, 255}, {layer_at(VideoContent{frame.view}, 7.5f, 4.5f, 15, 9)});
    EXPECT_TRUE(pixel_near(image, 14, 8, {255, 255, 255, 255}));
}

TEST(Video, MaskAndKeyUseTheFxProgram) {
    TestFrame frame(PixelFormat::Nv12, 8, 8, flat({235, 128, 128}));
    Layer masked = layer_at(VideoContent{frame.view}, 50.5f, 5, 100, 10);
    masked.mask = LayerMask{MASK_LINEAR, 0, 0};
    const core::RgbaImage image = render(101, 10, {0, 0, 0, 255}, {masked});
    EXPECT_TRUE(pixel_near(image, 50, 5, {128, 128, 128, 255}));
    EXPECT_TRUE(pixel_near(image, 60, 5, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 40, 5, {0, 0, 0, 255}));

    Layer keyed = layer_at(VideoContent{frame.view}, 4, 4, 8, 8);
    keyed.chroma_key = LayerChromaKey{1, 1, 1, 0.1f, 0};
    // The key is tested before the grade: darkening the picture does not save it.
    keyed.grade = ColorGrade{.exposure = -1};
    EXPECT_TRUE(pixel_near(render(8, 8, {0, 0, 255, 255}, {keyed}), 4, 4, {0, 0, 255, 255}));
}

// ---- refused frames ----

struct RefusalCase {
    const char* name;
    std::function<void(TestFrame&)> spoil;
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, WithItsText) {
    const RefusalCase& c = GetParam();
    TestFrame frame(PixelFormat::Nv12, 16, 16, flat({16, 128, 128}));
    c.spoil(frame);
    ImageSink sink;
    const std::vector<FrameItem> items = items_of({layer_at(VideoContent{frame.view}, 8, 8, 16, 16)});
    const auto result = gpu().compositor.render({16, 16, {0, 0, 0, 255}}, items, sink);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_TRUE(sink.image().empty());
}

const std::uint8_t SHORT_BYTES[100] = {};
const std::uint8_t SURFACE_PAYLOAD[8] = {};

void use_planes(TestFrame& f, std::size_t count) {
    while (f.planes.size() < count) {
        f.planes.push_back(f.planes.back());
    }
    f.planes.resize(count);
    f.view.pixels = std::span<const PlaneView>(f.planes);
}

void use_surface(TestFrame& f, SurfaceKind kind, PixelFormat format) {
    f.view.pixels = SurfaceView{kind, SURFACE_PAYLOAD};
    f.view.format = format;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Refused,
    ::testing::Values(
        RefusalCase{"zero_coded_width", [](TestFrame& f) { f.view.coded_width = 0; },
                    "malformed frame: coded size is 0x16"},
        RefusalCase{"p010_planes", [](TestFrame& f) { f.view.format = PixelFormat::P010; },
                    "unsupported frame format: P010 is not handled by the compositor yet (8-bit NV12 / I420 only)"},
        RefusalCase{"bgra_planes", [](TestFrame& f) { f.view.format = PixelFormat::Bgra8; },
                    "unsupported frame format: Bgra8 is not handled by the compositor yet (8-bit NV12 / I420 only)"},
        RefusalCase{"nv12_three_planes", [](TestFrame& f) { use_planes(f, 3); },
                    "malformed frame: Nv12 needs 2 planes, got 3"},
        RefusalCase{"i420_two_planes", [](TestFrame& f) { f.view.format = PixelFormat::Yuv420p; },
                    "malformed frame: Yuv420p needs 3 planes, got 2"},
        RefusalCase{"short_luma", [](TestFrame& f) { f.planes[0].data = SHORT_BYTES; },
                    "malformed frame: y plane: 100 bytes < stride 16 × 16 rows"},
        RefusalCase{"short_chroma", [](TestFrame& f) { f.planes[1].data = f.planes[1].data.first(127); },
                    "malformed frame: uv plane: 127 bytes < stride 16 × 8 rows"},
        RefusalCase{"stride_shorter_than_a_row", [](TestFrame& f) { f.planes[0].stride = 8; },
                    "malformed frame: y plane: stride 8 < 16 bytes per row"},
        RefusalCase{"stride_overflow", [](TestFrame& f) { f.planes[0].stride = std::uint64_t{1} << 62; },
                    "malformed frame: plane size overflow"},
        RefusalCase{"d3d11_nv12_surface",
                    [](TestFrame& f) { use_surface(f, SurfaceKind::D3D11Texture2D, PixelFormat::Nv12); },
                    "unsupported frame format: D3D12 surface import is unavailable on this device"},
        RefusalCase{"d3d11_p010_surface",
                    [](TestFrame& f) { use_surface(f, SurfaceKind::D3D11Texture2D, PixelFormat::P010); },
                    "unsupported frame format: zero-copy import supports NV12 D3D11 surfaces; got P010"},
        RefusalCase{"hardware_buffer_surface",
                    [](TestFrame& f) { use_surface(f, SurfaceKind::AHardwareBuffer, PixelFormat::Nv12); },
                    "unsupported frame format: GPU surface kind AHardwareBuffer import is not implemented yet"},
        RefusalCase{"pixel_buffer_surface",
                    [](TestFrame& f) { use_surface(f, SurfaceKind::CoreVideoPixelBuffer, PixelFormat::Nv12); },
                    "unsupported frame format: GPU surface kind CoreVideoPixelBuffer import is not implemented yet"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Video, APlaneBeyondTheDeviceLimitIsRefused) {
    const std::uint32_t limit = gpu().context.max_texture_dimension_2d();
    TestFrame frame(PixelFormat::Yuv420p, limit + 2, 2, flat({16, 128, 128}));
    ImageSink sink;
    const std::vector<FrameItem> items = items_of({layer_at(VideoContent{frame.view}, 8, 8, 16, 16)});
    const auto result = gpu().compositor.render({16, 16, {0, 0, 0, 255}}, items, sink);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "unsupported frame format: y plane: " + std::to_string(limit + 2) +
                                            "x2 exceeds the device's 2D texture limit " + std::to_string(limit));
}

}  // namespace
}  // namespace morvane::compositor
