// Effect, transition and adjustment passes against pixels read back from the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gpu_fixture.hpp"

namespace morvane::compositor {
namespace {

using namespace testing_support;

constexpr Rgba BLACK{0, 0, 0, 255};
constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};
constexpr Rgba GREEN{0, 255, 0, 255};
constexpr Rgba CLEAR{0, 0, 0, 0};

LayerEffect fx(std::string id, std::vector<float> values) { return {std::move(id), std::move(values)}; }

Layer with_effects(Layer layer, std::vector<LayerEffect> effects) {
    layer.effects = std::move(effects);
    return layer;
}

// A white column one pixel wide and the whole canvas tall at x = 48 of a 96 x 8 canvas.
Layer white_column() { return layer_at(SolidContent{WHITE}, 48.5f, 4, 1, 8); }

struct BlurCase {
    const char* name;
    float radius;
    int half_width;  // columns lit on each side of the original one
    std::uint8_t value;
};

void PrintTo(const BlurCase& c, std::ostream* os) { *os << c.name; }

class BoxBlur : public ::testing::TestWithParam<BlurCase> {};

TEST_P(BoxBlur, AveragesTwoTapsPlusOneWithTheRadiusCappedAtSixteen) {
    const BlurCase& c = GetParam();
    const core::RgbaImage image =
        render(96, 8, BLACK, {with_effects(white_column(), {fx("gaussian_blur", {c.radius})})});
    for (int x = 48 - c.half_width; x <= 48 + c.half_width; ++x) {
        ASSERT_TRUE(pixel_near(image, x, 4, {c.value, c.value, c.value, 255})) << "column " << x;
    }
    EXPECT_TRUE(pixel_near(image, 47 - c.half_width, 4, BLACK, 0));
    EXPECT_TRUE(pixel_near(image, 49 + c.half_width, 4, BLACK, 0));
}

INSTANTIATE_TEST_SUITE_P(Radii, BoxBlur,
                         ::testing::Values(BlurCase{"half_pixel_has_no_taps", 0.5f, 0, 255},
                                           BlurCase{"truncated_to_one", 1.9f, 1, 85}, BlurCase{"two", 2, 2, 51},
                                           BlurCase{"sixteen", 16, 16, 8},
                                           BlurCase{"forty_acts_as_sixteen", 40, 16, 8}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The blur of the passes written out on the processor: each axis averages 2 taps + 1 samples
// with the edges repeated, rounded to 8 bits after each axis.
core::RgbaImage reference_blur(const core::RgbaImage& in, int taps) {
    const auto pass = [&](const core::RgbaImage& src, bool across) {
        core::RgbaImage out = core::RgbaImage::make(src.width, src.height);
        const int w = static_cast<int>(src.width);
        const int h = static_cast<int>(src.height);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = -taps; k <= taps; ++k) {
                        const int sx = across ? std::clamp(x + k, 0, w - 1) : x;
                        const int sy = across ? y : std::clamp(y + k, 0, h - 1);
                        sum += src.data[(std::size_t(sy) * w + sx) * 4 + c];
                    }
                    out.data[(std::size_t(y) * w + x) * 4 + c] =
                        static_cast<std::uint8_t>(std::lround(double(sum) / (2 * taps + 1)));
                }
            }
        }
        return out;
    };
    return pass(pass(in, true), false);
}

TEST(BoxBlur, MatchesTheAverageOfEveryWindowOnAVariedPicture) {
    // Odd sizes and a picture with detail everywhere: every row and column has its own sums.
    core::RgbaImage picture = core::RgbaImage::make(67, 41);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            std::uint8_t* p = &picture.data[(std::size_t{y} * picture.width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>((x ^ y) * 23);
            p[2] = static_cast<std::uint8_t>(y * 97 % 251);
            p[3] = 255;
        }
    }
    const float w = static_cast<float>(picture.width);
    const float h = static_cast<float>(picture.height);
    for (const float radius : {0.5f, 1.0f, 3.0f, 16.0f, 40.0f}) {
        const Layer layer = layer_at(BitmapContent{picture}, w / 2, h / 2, w, h);
        const core::RgbaImage image =
            render(picture.width, picture.height, BLACK, {with_effects(layer, {fx("gaussian_blur", {radius})})});
        const int taps = static_cast<int>(std::min(radius, 16.0f));
        EXPECT_LE(max_difference(image, reference_blur(picture, taps)), 1) << "radius " << radius;
    }
}

TEST(BoxBlur, FortyBlursExactlyLikeSixteenInBothDirections) {
    const Layer dot = layer_at(SolidContent{WHITE}, 32, 32, 4, 4);
    const core::RgbaImage forty = render(64, 64, BLACK, {with_effects(dot, {fx("gaussian_blur", {40})})});
    const core::RgbaImage sixteen = render(64, 64, BLACK, {with_effects(dot, {fx("gaussian_blur", {16})})});
    EXPECT_EQ(max_difference(forty, sixteen), 0);
    // The vertical pass blurs too: rows above the dot are lit.
    EXPECT_GT(forty.pixel(32, 20)[0], 0);
}

TEST(BoxBlur, ANewCanvasSizeGetsNewTargetsBeforeItsFirstPass) {
    render(96, 8, BLACK, {with_effects(white_column(), {fx("gaussian_blur", {2})})});
    const std::uint64_t pools = gpu().compositor.canvas_info()->pool_generation;
    const core::RgbaImage image = render(
        40, 20, BLACK, {with_effects(layer_at(SolidContent{WHITE}, 20.5f, 10, 1, 20), {fx("gaussian_blur", {2})})});
    EXPECT_EQ(gpu().compositor.canvas_info()->pool_generation, pools + 1);
    EXPECT_TRUE(pixel_near(image, 18, 19, {51, 51, 51, 255}));
    EXPECT_TRUE(pixel_near(image, 22, 0, {51, 51, 51, 255}));
    EXPECT_TRUE(pixel_near(image, 23, 10, BLACK, 0));
}

TEST(BoxBlur, EdgesRepeatInsteadOfDarkening) {
    const core::RgbaImage image =
        render(16, 16, BLACK, {with_effects(layer_at(SolidContent{RED}, 8, 8, 16, 16), {fx("gaussian_blur", {5})})});
    EXPECT_TRUE(pixel_near(image, 0, 0, RED));
    EXPECT_TRUE(pixel_near(image, 15, 15, RED));
}

TEST(Vignette, DarkensCornersOnlyAndAmountsAboveOneActAsOne) {
    const Layer white = layer_at(SolidContent{WHITE}, 50, 50, 100, 100);
    const core::RgbaImage half = render(100, 100, BLACK, {with_effects(white, {fx("vignette", {0.5f})})});
    // Within 0.35 of the centre nothing changes.
    EXPECT_TRUE(pixel_near(half, 50, 50, WHITE, 0));
    EXPECT_TRUE(pixel_near(half, 30, 50, WHITE, 0));
    // Corner: dist 0.99, smoothstep 0.99927.
    EXPECT_TRUE(pixel_near(half, 0, 0, {128, 128, 128, 255}));
    EXPECT_TRUE(pixel_near(half, 99, 99, {128, 128, 128, 255}));

    const core::RgbaImage one = render(100, 100, BLACK, {with_effects(white, {fx("vignette", {1})})});
    const core::RgbaImage two = render(100, 100, BLACK, {with_effects(white, {fx("vignette", {2})})});
    EXPECT_EQ(max_difference(one, two), 0);
    EXPECT_TRUE(pixel_near(one, 0, 0, BLACK));
}

TEST(Vignette, KeepsAlpha) {
    const core::RgbaImage image =
        render(100, 100, CLEAR,
               {with_effects(layer_at(SolidContent{{255, 255, 255, 128}}, 50, 50, 100, 100), {fx("vignette", {1})})});
    EXPECT_EQ(image.pixel(0, 0)[3], 128);
    EXPECT_EQ(image.pixel(0, 0)[0], 0);
}

// Every pixel of a square image distinct: red from x, green from y.
core::RgbaImage ramp(std::uint32_t size) {
    core::RgbaImage image = core::RgbaImage::make(size, size);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            const std::size_t i = (std::size_t{y} * size + x) * 4;
            image.data[i] = static_cast<std::uint8_t>(x * 200 / (size - 1));
            image.data[i + 1] = static_cast<std::uint8_t>(y * 200 / (size - 1));
            image.data[i + 2] = 90;
            image.data[i + 3] = 255;
        }
    }
    return image;
}

TEST(Pixelate, EveryPixelTakesItsCellsCentre) {
    const core::RgbaImage source = ramp(9);
    const core::RgbaImage image =
        render(9, 9, BLACK, {with_effects(layer_at(BitmapContent{source}, 4.5f, 4.5f, 9, 9), {fx("pixelate", {3})})});
    for (std::uint32_t y = 0; y < 9; ++y) {
        for (std::uint32_t x = 0; x < 9; ++x) {
            const auto centre = source.pixel(x / 3 * 3 + 1, y / 3 * 3 + 1);
            ASSERT_TRUE(pixel_near(image, x, y, {centre[0], centre[1], centre[2], 255})) << x << ", " << y;
        }
    }
}

// Running a chain in one frame must give what running its effects one frame at a time gives:
// a pass that sampled its own target, or a wrong hand-over between targets, would not.
struct ChainsCase {
    const char* name;
    std::vector<LayerEffect> effects;
};

void PrintTo(const ChainsCase& c, std::ostream* os) { *os << c.name; }

class Chains : public ::testing::TestWithParam<ChainsCase> {};

TEST_P(Chains, EqualTheEffectsRunOneFrameAtATime) {
    const std::vector<LayerEffect>& chain = GetParam().effects;
    const core::RgbaImage source = ramp(24);
    const auto full = [](const core::RgbaImage& image) { return layer_at(BitmapContent{image}, 12, 12, 24, 24); };
    core::RgbaImage stepwise = render(24, 24, BLACK, {full(source)});
    for (const LayerEffect& effect : chain) {
        stepwise = render(24, 24, BLACK, {with_effects(full(stepwise), {effect})});
    }
    const core::RgbaImage at_once = render(24, 24, BLACK, {with_effects(full(source), chain)});
    EXPECT_LE(max_difference(stepwise, at_once), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, Chains,
    ::testing::Values(
        ChainsCase{"vignette_blur", {fx("vignette", {0.7f}), fx("gaussian_blur", {2})}},
        ChainsCase{"blur_vignette_pixelate", {fx("gaussian_blur", {2}), fx("vignette", {0.7f}), fx("pixelate", {3})}},
        ChainsCase{"pixelate_vignette_vignette", {fx("pixelate", {3}), fx("vignette", {0.5f}), fx("vignette", {0.5f})}},
        ChainsCase{"blur_sharpen_blur", {fx("gaussian_blur", {1}), fx("sharpen", {1}), fx("gaussian_blur", {3})}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Effects, NeutralOrUnknownEffectsDrawLikeNone) {
    const core::RgbaImage source = ramp(24);
    const Layer plain = layer_at(BitmapContent{source}, 12, 12, 24, 24);
    const core::RgbaImage expected = render(24, 24, BLUE, {plain});
    const std::vector<LayerEffect> neutral{fx("gaussian_blur", {0}), fx("vignette", {0}), fx("pixelate", {1}),
                                           fx("sharpen", {5}),       fx("glow", {1}),     fx("gaussian_blur", {})};
    EXPECT_EQ(max_difference(render(24, 24, BLUE, {with_effects(plain, neutral)}), expected), 0);
}

// ---- transitions ----

Transition transition(std::string id, float progress, Layer outgoing, Layer incoming) {
    return Transition{progress, std::move(outgoing), std::move(incoming), std::move(id)};
}

Layer full_solid(Rgba colour) { return layer_at(SolidContent{colour}, 50, 5, 100, 10); }

TEST(Wipe, AtHalfwayTheLeftHalfShowsTheIncomingLayer) {
    const core::RgbaImage image =
        render_items(100, 10, BLACK, {transition("wipe_left", 0.5f, full_solid(RED), full_solid(BLUE))});
    for (std::uint32_t x = 0; x < 100; ++x) {
        ASSERT_TRUE(pixel_near(image, x, 5, x < 50 ? BLUE : RED, 0)) << "column " << x;
    }
}

struct EndCase {
    const char* name;
    const char* id;
    float progress;
    Rgba expected;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TransitionEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(TransitionEnds, ProgressIsClamped) {
    const EndCase& c = GetParam();
    const core::RgbaImage image =
        render_items(100, 10, BLACK, {transition(c.id, c.progress, full_solid(RED), full_solid(BLUE))});
    EXPECT_TRUE(pixel_near(image, 0, 0, c.expected, 0));
    EXPECT_TRUE(pixel_near(image, 99, 9, c.expected, 0));
}

INSTANTIATE_TEST_SUITE_P(Table, TransitionEnds,
                         ::testing::Values(EndCase{"wipe_at_zero", "wipe_left", 0, RED},
                                           EndCase{"wipe_before", "wipe_left", -0.5f, RED},
                                           EndCase{"wipe_after", "wipe_left", 1.5f, BLUE},
                                           EndCase{"fade_before", "crossfade", -0.5f, RED},
                                           EndCase{"fade_after", "crossfade", 1.5f, BLUE}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CrossFade, OtherIdsRenderExactlyAsCrossfade) {
    const core::RgbaImage reference =
        render_items(100, 10, BLACK, {transition("crossfade", 0.25f, full_solid(RED), full_solid(BLUE))});
    EXPECT_TRUE(pixel_near(reference, 10, 5, {191, 0, 64, 255}));
    for (const char* id : {"dip_to_black", "slide", "wipe_up", "wipe_right", "Wipe_Left", ""}) {
        const core::RgbaImage image =
            render_items(100, 10, BLACK, {transition(id, 0.25f, full_solid(RED), full_solid(BLUE))});
        EXPECT_EQ(max_difference(image, reference), 0) << id;
    }
}

TEST(CrossFade, OpaqueIntoTransparentKeepsPremultipliedColour) {
    const Layer nothing = layer_at(SolidContent{CLEAR}, 50, 5, 100, 10);
    const core::RgbaImage over_green =
        render_items(100, 10, GREEN, {transition("crossfade", 0.25f, full_solid(RED), nothing)});
    EXPECT_TRUE(pixel_near(over_green, 50, 5, {191, 64, 0, 255}));
    const core::RgbaImage over_nothing =
        render_items(100, 10, CLEAR, {transition("crossfade", 0.25f, full_solid(RED), nothing)});
    EXPECT_TRUE(pixel_near(over_nothing, 50, 5, {191, 0, 0, 191}));
}

TEST(Transitions, DrawTheLayersWithoutTheirEffectsAndLuts) {
    static const CubeLut invert =
        *CubeLut::parse("LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n");
    Layer outgoing = layer_at(SolidContent{RED}, 25, 5, 50, 10);
    const core::RgbaImage plain = render(100, 10, BLACK, {outgoing});
    outgoing.effects = {fx("gaussian_blur", {8})};
    outgoing.lut = LayerLut{{"invert.cube", 1, 1}, invert, 1};
    const core::RgbaImage image = render_items(
        100, 10, BLACK, {transition("crossfade", 0, outgoing, layer_at(SolidContent{BLUE}, 50, 5, 100, 10))});
    EXPECT_EQ(max_difference(image, plain), 0);
}

// ---- adjustments ----

std::vector<FrameItem> with_adjustment(std::vector<Layer> below, Adjustment adjustment) {
    std::vector<FrameItem> items = items_of(std::move(below));
    items.emplace_back(std::move(adjustment));
    return items;
}

struct GradeCase {
    const char* name;
    ColorGrade grade;
    Rgba input;
    Rgba expected;
};

void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class CanvasGrade : public ::testing::TestWithParam<GradeCase> {};

TEST_P(CanvasGrade, GradesEverythingBelow) {
    const GradeCase& c = GetParam();
    const core::RgbaImage image = render_items(
        8, 8, BLACK, with_adjustment({layer_at(SolidContent{c.input}, 4, 4, 8, 8)}, Adjustment{c.grade, {}, {}}));
    EXPECT_TRUE(pixel_near(image, 3, 3, c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanvasGrade,
    ::testing::Values(
        GradeCase{"zero_is_identity", ColorGrade{}, {37, 142, 201, 255}, {37, 142, 201, 255}},
        GradeCase{"exposure_half_doubles", ColorGrade{.exposure = 0.5f}, {60, 100, 200, 255}, {120, 200, 255, 255}},
        GradeCase{
            "saturation_minus_one_is_luma", ColorGrade{.saturation = -1}, {200, 100, 50, 255}, {118, 118, 118, 255}},
        GradeCase{
            "contrast_one_doubles_from_grey", ColorGrade{.contrast = 1}, {96, 128, 160, 255}, {64, 128, 192, 255}},
        GradeCase{"brightness_adds_a_quarter", ColorGrade{.brightness = 1}, {0, 64, 200, 255}, {64, 128, 255, 255}},
        GradeCase{"temperature_warms", ColorGrade{.temperature = 1}, {100, 100, 100, 255}, {164, 100, 36, 255}},
        GradeCase{"tint_greens", ColorGrade{.tint = -1}, {100, 100, 100, 255}, {100, 36, 100, 255}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Adjustments, ProcessWhatIsBelowAndNotWhatComesAfter) {
    std::vector<FrameItem> items = with_adjustment({white_column()}, Adjustment{{}, {}, {fx("gaussian_blur", {2})}});
    items.emplace_back(layer_at(SolidContent{WHITE}, 20.5f, 4, 1, 8));
    const core::RgbaImage image = render_items(96, 8, BLACK, items);
    EXPECT_TRUE(pixel_near(image, 46, 4, {51, 51, 51, 255}));
    EXPECT_TRUE(pixel_near(image, 50, 4, {51, 51, 51, 255}));
    EXPECT_TRUE(pixel_near(image, 20, 4, WHITE, 0));
    EXPECT_TRUE(pixel_near(image, 19, 4, BLACK, 0));
}

TEST(Adjustments, WithNothingToDoLeaveTheCanvasAsItWas) {
    const core::RgbaImage source = ramp(24);
    const Layer below = layer_at(BitmapContent{source}, 12, 12, 24, 24);
    const core::RgbaImage expected = render(24, 24, BLUE, {below});
    const core::RgbaImage image = render_items(
        24, 24, BLUE, with_adjustment({below}, Adjustment{{}, {}, {fx("sharpen", {3}), fx("vignette", {0})}}));
    EXPECT_EQ(max_difference(image, expected), 0);
}

TEST(Adjustments, ReplaceTheCanvasIncludingItsAlpha) {
    // The snapshot comes back by replacement, not blended over itself.
    const core::RgbaImage image = render_items(
        8, 8, CLEAR,
        with_adjustment({layer_at(SolidContent{{255, 0, 0, 128}}, 4, 4, 8, 8)}, Adjustment{ColorGrade{}, {}, {}}));
    EXPECT_TRUE(pixel_near(image, 4, 4, {128, 0, 0, 128}));
}

}  // namespace
}  // namespace morvane::compositor
