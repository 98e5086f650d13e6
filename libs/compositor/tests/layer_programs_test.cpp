// Solids, bitmaps and shapes against known pixels read back from the device.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "gpu_fixture.hpp"

namespace morvane::compositor {
namespace {

using namespace testing_support;

constexpr Rgba BLUE{0, 0, 255, 255};
constexpr Rgba BLACK{0, 0, 0, 255};
constexpr Rgba CLEAR{0, 0, 0, 0};

TEST(Solid, HalfTransparentRedOverBlueMixesBoth) {
    const core::RgbaImage image = render(8, 8, BLUE, {layer_at(SolidContent{{255, 0, 0, 128}}, 4, 4, 8, 8)});
    EXPECT_TRUE(pixel_near(image, 3, 3, {128, 0, 127, 255}));
}

TEST(Solid, OpacityScalesTheColoursAlpha) {
    Layer layer = layer_at(SolidContent{{255, 0, 0, 255}}, 4, 4, 8, 8);
    layer.opacity = 0.5f;
    EXPECT_TRUE(pixel_near(render(8, 8, BLUE, {layer}), 5, 5, {128, 0, 127, 255}));
    layer.opacity = 0.0f;
    EXPECT_TRUE(pixel_near(render(8, 8, BLUE, {layer}), 5, 5, BLUE, 0));
}

TEST(Placement, RotationTurnsTheQuadClockwise) {
    Layer layer = layer_at(SolidContent{{255, 0, 0, 255}}, 100, 100, 100, 50);
    layer.rotation = std::numbers::pi_v<float> / 2;
    const core::RgbaImage image = render(200, 200, BLACK, {layer});
    // 50 wide and 100 tall after the turn.
    EXPECT_TRUE(pixel_near(image, 100, 55, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixel_near(image, 100, 144, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixel_near(image, 77, 100, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixel_near(image, 100, 45, BLACK, 0));
    EXPECT_TRUE(pixel_near(image, 70, 100, BLACK, 0));
    EXPECT_TRUE(pixel_near(image, 130, 100, BLACK, 0));
}

// An 8x8 bitmap with four 4x4 quadrants: red, green (top), blue, white (bottom).
core::RgbaImage quadrants() {
    core::RgbaImage image = core::RgbaImage::make(8, 8);
    const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const Rgba& c = colours[(y / 4) * 2 + x / 4];
            std::copy(c.begin(), c.end(), image.data.begin() + (y * 8 + x) * 4);
        }
    }
    return image;
}

TEST(Placement, UvRectCropsAndSwappedEndsMirror) {
    const core::RgbaImage source = quadrants();
    Layer crop = layer_at(BitmapContent{source}, 2, 2, 4, 4);
    crop.uv_rect = {0.5f, 0, 1, 0.5f};
    const core::RgbaImage cropped = render(4, 4, BLACK, {crop});
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            ASSERT_TRUE(pixel_near(cropped, x, y, {0, 255, 0, 255}, 0));
        }
    }
    Layer mirror = layer_at(BitmapContent{source}, 4, 4, 8, 8);
    mirror.uv_rect = {1, 0, 0, 1};
    const core::RgbaImage mirrored = render(8, 8, BLACK, {mirror});
    EXPECT_TRUE(pixel_near(mirrored, 0, 0, {0, 255, 0, 255}, 0));
    EXPECT_TRUE(pixel_near(mirrored, 7, 0, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixel_near(mirrored, 0, 7, {255, 255, 255, 255}, 0));
}

struct BitmapCase {
    Rgba texel;
    Rgba clear;
    Rgba expected;
};

std::string bitmap_rgba_label(const Rgba& c) {
    return std::to_string(c[0]) + "_" + std::to_string(c[1]) + "_" + std::to_string(c[2]) + "_" + std::to_string(c[3]);
}

std::string bitmap_label(const BitmapCase& c) {
    return "texel_" + bitmap_rgba_label(c.texel) + "_over_" + bitmap_rgba_label(c.clear);
}

void PrintTo(const BitmapCase& c, std::ostream* os) { *os << bitmap_label(c); }

class PremultipliedBitmap : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(PremultipliedBitmap, CompositesSourceOver) {
    const BitmapCase& c = GetParam();
    const core::RgbaImage bitmap = filled(4, 4, c.texel);
    const core::RgbaImage image = render(4, 4, c.clear, {layer_at(BitmapContent{bitmap}, 2, 2, 4, 4)});
    EXPECT_TRUE(pixel_near(image, 1, 1, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Texels, PremultipliedBitmap,
                         ::testing::Values(BitmapCase{{255, 128, 0, 128}, BLACK, {128, 64, 0, 255}},
                                           BitmapCase{{255, 128, 0, 128}, BLUE, {128, 64, 127, 255}},
                                           BitmapCase{{255, 128, 0, 128}, CLEAR, {128, 64, 0, 128}},
                                           BitmapCase{{255, 255, 255, 0}, BLUE, BLUE},
                                           BitmapCase{{10, 20, 30, 255}, BLUE, {10, 20, 30, 255}}),
                         [](const auto& param_info) { return bitmap_label(param_info.param); });

TEST(Bitmap, TransparentTexelsStayTransparentWhateverTheGrade) {
    const core::RgbaImage bitmap = filled(4, 4, {255, 255, 255, 0});
    for (const bool fx : {false, true}) {
        Layer layer = layer_at(BitmapContent{bitmap}, 2, 2, 4, 4);
        layer.grade = ColorGrade{.brightness = 1, .exposure = 1};
        if (fx) {
            layer.mask = LayerMask{MASK_RECTANGLE, 0, 1};
        }
        EXPECT_TRUE(pixel_near(render(4, 4, CLEAR, {layer}), 1, 1, CLEAR, 0)) << "fx " << fx;
    }
}

TEST(Bitmap, SmoothEdgesKeepTheirColour) {
    // Magnifying a white glyph edge must not pull in the black of its transparent texels.
    core::RgbaImage bitmap = core::RgbaImage::make(2, 1);
    bitmap.data = {255, 255, 255, 255, 0, 0, 0, 0};
    const core::RgbaImage image = render(8, 1, CLEAR, {layer_at(BitmapContent{bitmap}, 4, 0.5f, 8, 1)});
    for (std::uint32_t x = 0; x < 8; ++x) {
        const auto p = image.pixel(x, 0);
        EXPECT_NEAR(p[0], p[3], 1) << "premultiplied white keeps colour equal to alpha at " << x;
    }
}

TEST(Bitmap, LargerThanTheDeviceLimitIsFittedNotRefused) {
    const std::uint32_t limit = gpu().context.max_texture_dimension_2d();
    const core::RgbaImage wide = filled(limit + 7, 2, {30, 60, 90, 255});
    const core::RgbaImage image = render(16, 4, BLACK, {layer_at(BitmapContent{wide}, 8, 2, 16, 4)});
    EXPECT_TRUE(pixel_near(image, 8, 2, {30, 60, 90, 255}));
}

struct BitmapErrorCase {
    std::uint32_t width, height;
    std::size_t bytes;
    std::string message;
};

std::string bitmap_error_label(const BitmapErrorCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_in_" + std::to_string(c.bytes) + "_bytes";
}

void PrintTo(const BitmapErrorCase& c, std::ostream* os) { *os << bitmap_error_label(c); }

class BitmapErrors : public ::testing::TestWithParam<BitmapErrorCase> {};

TEST_P(BitmapErrors, AreMalformedFrames) {
    const BitmapErrorCase& c = GetParam();
    const core::RgbaImage bitmap{std::vector<std::uint8_t>(c.bytes, 255), c.width, c.height};
    ImageSink sink;
    const std::vector<FrameItem> items = items_of({layer_at(BitmapContent{bitmap}, 2, 2, 4, 4)});
    const auto result = gpu().compositor.render({4, 4, BLACK}, items, sink);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CompositorError::Kind::MalformedFrame);
    EXPECT_EQ(result.error().message(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, BitmapErrors,
    ::testing::Values(BitmapErrorCase{0, 10, 0, "malformed frame: rgba bitmap is 0x10"},
                      BitmapErrorCase{10, 0, 0, "malformed frame: rgba bitmap is 10x0"},
                      BitmapErrorCase{10, 10, 100, "malformed frame: rgba bitmap: 100 bytes < 10×10×4"},
                      BitmapErrorCase{0x80000000u, 0x80000000u, 4, "malformed frame: rgba bitmap size overflow"}),
    [](const auto& param_info) { return bitmap_error_label(param_info.param); });

// ---- grade ----

struct GradeCase {
    const char* name;
    ColorGrade grade;
    Rgba expected;  // of the colour (100, 50, 20)
};

void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class Grade : public ::testing::TestWithParam<GradeCase> {};

TEST_P(Grade, AppliesInEveryProgram) {
    const GradeCase& c = GetParam();
    const Rgba colour{100, 50, 20, 255};
    const core::RgbaImage bitmap = filled(4, 4, colour);
    std::vector<Layer> layers = {
        layer_at(SolidContent{colour}, 2, 2, 4, 4), layer_at(BitmapContent{bitmap}, 2, 2, 4, 4),
        layer_at(ShapeContent{.shape = RoundedRect{}, .half_x = 8, .half_y = 8, .fill = colour}, 2, 2, 16, 16)};
    layers[1].mask = LayerMask{MASK_RECTANGLE, 0, 0};  // the fx variant as well
    layers.push_back(layer_at(BitmapContent{bitmap}, 2, 2, 4, 4));
    const char* programs[] = {"solid", "rgba_fx", "sdf", "rgba"};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i].grade = c.grade;
        EXPECT_TRUE(pixel_near(render(4, 4, BLACK, {layers[i]}), 2, 2, c.expected)) << programs[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Grade,
                         ::testing::Values(GradeCase{"identity", {}, {100, 50, 20, 255}},
                                           GradeCase{"exposure", {.exposure = 0.5f}, {200, 100, 40, 255}},
                                           GradeCase{"saturation", {.saturation = -1}, {58, 58, 58, 255}},
                                           GradeCase{"contrast", {.contrast = -1}, {128, 128, 128, 255}},
                                           GradeCase{"brightness", {.brightness = 0.2f}, {113, 63, 33, 255}},
                                           GradeCase{"temperature", {.temperature = 0.4f}, {126, 50, 0, 255}},
                                           GradeCase{"tint", {.tint = 0.1f}, {100, 56, 20, 255}},
                                           GradeCase{"clamped", {.exposure = 2}, {255, 255, 255, 255}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- masks ----

struct MaskCase {
    const char* name;
    LayerMask mask;
    std::uint32_t x, y;
    std::uint8_t alpha;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class Mask : public ::testing::TestWithParam<MaskCase> {};

// A white 200 x 100 quad whose centre lies on the centre of pixel (100, 50).
TEST_P(Mask, ShapesTheLayersAlpha) {
    const MaskCase& c = GetParam();
    const core::RgbaImage white = filled(4, 4, {255, 255, 255, 255});
    Layer layer = layer_at(BitmapContent{white}, 100.5f, 50.5f, 200, 100);
    layer.mask = c.mask;
    const core::RgbaImage image = render(201, 101, CLEAR, {layer});
    EXPECT_TRUE(pixel_near(image, c.x, c.y, {c.alpha, c.alpha, c.alpha, c.alpha}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Mask,
                         ::testing::Values(MaskCase{"linear_centre", {MASK_LINEAR, 0, 0}, 100, 50, 128},
                                           MaskCase{"linear_right", {MASK_LINEAR, 0, 0}, 101, 50, 255},
                                           MaskCase{"linear_left", {MASK_LINEAR, 0, 0}, 99, 50, 0},
                                           MaskCase{"linear_feathered", {MASK_LINEAR, 0.1f, 0}, 103, 50, 191},
                                           MaskCase{"linear_inverted", {MASK_LINEAR, 0, 1}, 101, 50, 0},
                                           MaskCase{"mirror_left", {MASK_MIRROR, 0, 0}, 99, 50, 255},
                                           MaskCase{"mirror_right", {MASK_MIRROR, 0, 0}, 101, 50, 0},
                                           MaskCase{"circle_centre", {MASK_CIRCLE, 0, 0}, 100, 50, 255},
                                           MaskCase{"circle_wide", {MASK_CIRCLE, 0, 0}, 15, 50, 255},
                                           MaskCase{"circle_corner", {MASK_CIRCLE, 0, 0}, 10, 8, 0},
                                           MaskCase{"circle_inverted_corner", {MASK_CIRCLE, 0, 1}, 10, 8, 255},
                                           MaskCase{"circle_inverted_centre", {MASK_CIRCLE, 0, 1}, 100, 50, 0},
                                           MaskCase{"rectangle_inside", {MASK_RECTANGLE, 0, 0}, 10, 8, 255},
                                           MaskCase{"rectangle_feathered", {MASK_RECTANGLE, 0.5f, 0}, 5, 50, 152},
                                           MaskCase{"heart_centre", {MASK_HEART, 0, 0}, 100, 50, 255},
                                           MaskCase{"heart_top_corner", {MASK_HEART, 0, 0}, 10, 5, 0},
                                           MaskCase{"star_centre", {MASK_STAR, 0, 0}, 100, 50, 255},
                                           MaskCase{"star_corner", {MASK_STAR, 0, 0}, 10, 90, 0},
                                           MaskCase{"unknown_is_star", {9, 0, 0}, 10, 90, 0},
                                           MaskCase{"unknown_is_star_centre", {9, 0, 0}, 100, 50, 255}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- chroma key ----

struct KeyCase {
    const char* name;
    Rgba colour;
    LayerChromaKey key;
    Rgba expected;  // over blue
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ChromaKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ChromaKey, ClearsColoursNearTheKey) {
    const KeyCase& c = GetParam();
    const core::RgbaImage bitmap = filled(4, 4, c.colour);
    Layer layer = layer_at(BitmapContent{bitmap}, 2, 2, 4, 4);
    layer.chroma_key = c.key;
    EXPECT_TRUE(pixel_near(render(4, 4, BLUE, {layer}), 1, 1, c.expected));
}

// Colour (0, 245, 0) lies 10/255 from the key: smoothstep(0.0001, 0.0801, 0.0392) = 0.4797 of
// it stays; with shadow 1 the key colour itself keeps 1 - luma(green) = 0.2848.
INSTANTIATE_TEST_SUITE_P(Colours, ChromaKey,
                         ::testing::Values(KeyCase{"at_key", {0, 255, 0, 255}, {0, 1, 0, 0, 0}, BLUE},
                                           KeyCase{"far", {0, 200, 0, 255}, {0, 1, 0, 0, 0}, {0, 200, 0, 255}},
                                           KeyCase{"near", {0, 245, 0, 255}, {0, 1, 0, 0, 0}, {0, 118, 133, 255}},
                                           KeyCase{"wide_tolerance", {0, 200, 0, 255}, {0, 1, 0, 1, 0}, BLUE},
                                           KeyCase{"shadow", {0, 255, 0, 255}, {0, 1, 0, 0, 1}, {0, 73, 183, 255}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- shapes ----

constexpr Rgba RED{255, 0, 0, 255};

Layer shape_layer(SdfShape shape, float hx, float hy, Rgba fill = RED, std::optional<ShapeStroke> stroke = {}) {
    return layer_at(ShapeContent{.stroke = stroke, .shape = shape, .half_x = hx, .half_y = hy, .fill = fill}, 100, 100,
                    2 * hx + 8, 2 * hy + 8);
}

struct ShapeCase {
    const char* name;
    Layer layer;
    std::uint32_t x, y;
    Rgba expected;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shape, DrawsItsSignedDistanceField) {
    const ShapeCase& c = GetParam();
    EXPECT_TRUE(pixel_near(render(200, 200, BLACK, {c.layer}), c.x, c.y, c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Shape,
    ::testing::Values(ShapeCase{"rect_inside", shape_layer(RoundedRect{}, 50, 30), 60, 80, RED},
                      ShapeCase{"rect_outside", shape_layer(RoundedRect{}, 50, 30), 100, 65, BLACK},
                      ShapeCase{"rounded_corner_cut", shape_layer(RoundedRect{20}, 50, 30), 51, 71, BLACK},
                      ShapeCase{"rounded_edge_kept", shape_layer(RoundedRect{20}, 50, 30), 51, 100, RED},
                      ShapeCase{"ellipse_centre", shape_layer(Ellipse{}, 50, 30), 100, 100, RED},
                      ShapeCase{"ellipse_corner", shape_layer(Ellipse{}, 50, 30), 55, 74, BLACK},
                      ShapeCase{"star_centre", shape_layer(Star{5, 0.5f, 0}, 50, 50), 100, 100, RED},
                      ShapeCase{"star_top_spike", shape_layer(Star{5, 0.5f, 0}, 50, 50), 100, 55, RED},
                      ShapeCase{"star_between_spikes", shape_layer(Star{5, 0.5f, 0}, 50, 50), 70, 60, BLACK},
                      ShapeCase{"line_end_round", shape_layer(Line{}, 50, 10), 147, 100, RED},
                      ShapeCase{"line_corner_out", shape_layer(Line{}, 50, 10), 149, 91, BLACK},
                      ShapeCase{"arrow_tip", shape_layer(Arrow{}, 50, 30), 147, 100, RED},
                      ShapeCase{"arrow_above_shaft", shape_layer(Arrow{}, 50, 30), 60, 85, BLACK},
                      ShapeCase{"arrow_shaft", shape_layer(Arrow{}, 50, 30), 60, 100, RED},
                      ShapeCase{"heart_centre", shape_layer(Heart{}, 50, 50), 100, 100, RED},
                      ShapeCase{"heart_point", shape_layer(Heart{}, 50, 50), 100, 147, RED},
                      ShapeCase{"heart_notch", shape_layer(Heart{}, 50, 50), 100, 55, BLACK},
                      ShapeCase{"ring_centre_empty",
                                shape_layer(RoundedRect{}, 50, 30, {0, 0, 0, 0}, ShapeStroke{{0, 255, 0, 255}, 4}), 100,
                                100, BLACK},
                      ShapeCase{"ring_on_outline",
                                shape_layer(RoundedRect{}, 50, 30, {0, 0, 0, 0}, ShapeStroke{{0, 255, 0, 255}, 4}),
                                50,
                                100,
                                {0, 255, 0, 255}},
                      ShapeCase{"ring_outside",
                                shape_layer(RoundedRect{}, 50, 30, {0, 0, 0, 0}, ShapeStroke{{0, 255, 0, 255}, 4}), 46,
                                100, BLACK},
                      ShapeCase{"stroke_over_fill",
                                shape_layer(RoundedRect{}, 50, 30, RED, ShapeStroke{{0, 255, 0, 255}, 4}),
                                50,
                                100,
                                {0, 255, 0, 255}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Shape, StrokeWidthZeroNegativeOrNaNDrawsTheFillOnly) {
    const core::RgbaImage fill_only = render(200, 200, BLACK, {shape_layer(RoundedRect{5}, 50, 30)});
    for (const float width : {0.0f, -1.0f, std::nanf("")}) {
        const core::RgbaImage image =
            render(200, 200, BLACK, {shape_layer(RoundedRect{5}, 50, 30, RED, ShapeStroke{{0, 255, 0, 255}, width})});
        EXPECT_EQ(max_difference(image, fill_only), 0) << width;
    }
}

TEST(Shape, SpikeCountAndInnerFractionAreClamped) {
    const auto star = [](std::uint32_t points, float inner) {
        return render(200, 200, BLACK, {shape_layer(Star{points, inner, 0}, 50, 50)});
    };
    EXPECT_EQ(max_difference(star(2, 0.5f), star(3, 0.5f)), 0);
    EXPECT_EQ(max_difference(star(25, 0.5f), star(20, 0.5f)), 0);
    EXPECT_EQ(max_difference(star(5, 0.0f), star(5, 0.05f)), 0);
    EXPECT_GT(max_difference(star(5, 0.5f), star(6, 0.5f)), 0);
}

}  // namespace
}  // namespace morvane::compositor
