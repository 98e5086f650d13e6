#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "layer_uniforms.hpp"

namespace morvane::compositor::detail {
namespace {

Layer sized(float x, float y, float w, float h, float rotation = 0) {
    Layer layer{.content = SolidContent{}};
    layer.x = x;
    layer.y = y;
    layer.width = w;
    layer.height = h;
    layer.rotation = rotation;
    return layer;
}

void expect_vec(const Vec4& got, const Vec4& expected) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-6) << "component " << i;
    }
}

TEST(Placement, ACanvasSizedLayerCoversClipSpaceExactly) {
    const Placement p = place(sized(960, 540, 1920, 1080), 1920, 1080);
    expect_vec(p.linear, {2, 0, 0, -2});
    expect_vec(p.trans_opacity, {0, 0, 1, 0});
}

TEST(Placement, AQuarterTurnOfTheFrameAddsToTheLayersAngle) {
    const Placement turned = place(sized(50, 50, 100, 50, std::numbers::pi_v<float> / 2), 100, 100);
    const Placement frame_turned = place(sized(50, 50, 100, 50), 100, 100, 1);
    expect_vec(frame_turned.linear, turned.linear);
    // Turned clockwise: the quad's x axis points down the screen (clip y negative).
    expect_vec(turned.linear, {0, -2, -1, 0});
}

TEST(Placement, NegativeZeroRotationIsNoRotation) {
    const Placement p = place(sized(10, 10, 20, 20, -0.0f), 20, 20);
    expect_vec(p.linear, {2, 0, 0, -2});
}

struct GradeCase {
    const char* name;
    std::optional<ColorGrade> grade;
    bool enabled;
};

void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class GradeSwitch : public ::testing::TestWithParam<GradeCase> {};

TEST_P(GradeSwitch, IsOnlyEnabledWhenSomeValueIsNotZero) {
    const GradeVectors g = grade_vectors(GetParam().grade);
    EXPECT_EQ(g.adj0[3], GetParam().enabled ? 1.0f : 0.0f);
    if (!GetParam().enabled) {
        expect_vec(g.adj0, {0, 0, 0, 0});
        expect_vec(g.adj1, {0, 0, 0, 0});
    }
}

INSTANTIATE_TEST_SUITE_P(Grades, GradeSwitch,
                         ::testing::Values(GradeCase{"no_grade", std::nullopt, false},
                                           GradeCase{"all_zero", ColorGrade{}, false},
                                           GradeCase{"tint", ColorGrade{.tint = 0.1f}, true},
                                           GradeCase{"negative_zero_exposure", ColorGrade{.exposure = -0.0f}, false},
                                           GradeCase{"contrast_not_a_number",
                                                     ColorGrade{.contrast = std::numeric_limits<float>::quiet_NaN()},
                                                     true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Grade, ValuesLandInTheirSlots) {
    const GradeVectors g = grade_vectors(ColorGrade{1, 2, 3, 4, 5, 6});
    expect_vec(g.adj0, {1, 2, 3, 1});
    expect_vec(g.adj1, {4, 5, 6, 0});
}

TEST(Effects, MaskAndKeyFillTheirBlocks) {
    Layer layer = sized(0, 0, 200, 100);
    layer.mask = LayerMask{MASK_CIRCLE, 0.25f, 1};
    EffectsBlock block = effects_block(layer);
    expect_vec(block.mask, {2, 0.25f, 1, 1});
    expect_vec(block.chroma, {0, 0, 0, 0});
    expect_vec(block.half, {100, 50, 0, 0});
    EXPECT_TRUE(needs_effects(layer));

    layer.mask.reset();
    layer.chroma_key = LayerChromaKey{0.1f, 0.9f, 0.2f, 0.5f, 0.25f};
    block = effects_block(layer);
    expect_vec(block.mask, {0, 0, 0, 0});
    expect_vec(block.chroma, {0.1f, 0.9f, 0.2f, 1});
    expect_vec(block.chroma_params, {0.5f, 0.25f, 0, 0});
    EXPECT_FALSE(needs_effects(sized(0, 0, 1, 1)));
}

TEST(Video, UvRectCoversExactlyTheVisibleRect) {
    VideoFrameView frame{.coded_width = 1920, .coded_height = 1088, .visible = {0, 0, 1920, 1080}};
    expect_vec(coded_uv_rect(UvRect{}, frame), {0, 0, 1, 1080.0f / 1088.0f});
    frame.visible = {100, 40, 960, 540};
    expect_vec(coded_uv_rect(UvRect{0.5f, 0, 1, 0.5f}, frame),
               {(480.0f + 100) / 1920, 40.0f / 1088, (960.0f + 100) / 1920, (270.0f + 40) / 1088});
}

TEST(Video, MatrixCoefficients) {
    expect_vec(yuv_coeffs(YuvMatrix::Bt601, true, 1), {0.299f, 0.114f, 1, 1});
    expect_vec(yuv_coeffs(YuvMatrix::Bt709, false, 0), {0.2126f, 0.0722f, 0, 0});
    expect_vec(yuv_coeffs(YuvMatrix::Bt2020, false, 0), {0.2627f, 0.0593f, 0, 0});
    expect_vec(yuv_coeffs(YuvMatrix::Unknown, false, 0), {0.2126f, 0.0722f, 0, 0});
}

TEST(Shapes, PolygonIsAStarWithInnerVerticesOnTheEdgeMidpoints) {
    const Star hexagon = polygon(6, 2);
    EXPECT_EQ(hexagon.points, 6u);
    EXPECT_FLOAT_EQ(hexagon.inner, std::cos(std::numbers::pi_v<float> / 6));
    EXPECT_EQ(hexagon.rounding, 2);
    EXPECT_EQ(polygon(1, 0).points, 3u);
    EXPECT_FLOAT_EQ(polygon(0, 0).inner, 0.5f);
}

TEST(Solid, ColourBytesBecomeUnitFloats) { expect_vec(color_vec({255, 0, 0, 128}), {1, 0, 0, 128.0f / 255}); }

}  // namespace
}  // namespace morvane::compositor::detail
