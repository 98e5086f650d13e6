#include "morvane/text/glyph_image.hpp"
#include "morvane/text/text_effects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using morvane::core::RgbaImage;
using namespace morvane::text;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- blending and glyph colouring

struct BlendCase {
    std::string name;
    Rgba pixel;
    Rgba colour;
    Rgba expected;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class BlendOver : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendOver, StraightAlphaSourceOver) {
    Rgba pixel = GetParam().pixel;
    blend_over(pixel.data(), GetParam().colour);
    EXPECT_EQ(pixel, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendOver,
    testing::Values(BlendCase{"HalfRedOverBlue", {0, 0, 255, 255}, {255, 0, 0, 128}, {128, 0, 127, 255}},
                    BlendCase{"OpaqueReplaces", {1, 2, 3, 4}, {9, 8, 7, 255}, {9, 8, 7, 255}},
                    BlendCase{"OverTransparentKeepsTheColour", {0, 0, 0, 0}, {90, 60, 30, 100}, {90, 60, 30, 100}},
                    BlendCase{"BothTransparentIsZero", {5, 5, 5, 0}, {7, 7, 7, 0}, {0, 0, 0, 0}},
                    BlendCase{"HalfOverHalf", {0, 0, 0, 128}, {255, 255, 255, 128}, {170, 170, 170, 192}}),
    [](const auto& param_info) { return param_info.param.name; });

struct GlyphCase {
    std::string name;
    GlyphImage glyph;
    Rgba fill;
    Rgba expected;  // the sprite's one pixel afterwards
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

class GlyphColouring : public testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphColouring, CoverageTimesFillAlpha) {
    RgbaImage sprite = RgbaImage::make(1, 1);
    draw_glyph(sprite, 0, 0, GetParam().glyph, GetParam().fill);
    EXPECT_EQ(sprite.pixel(0, 0), GetParam().expected);
}

GlyphImage one_pixel(GlyphContent content, std::vector<std::uint8_t> data) {
    return GlyphImage{0, 0, 1, 1, content, std::move(data)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphColouring,
    testing::Values(
        GlyphCase{"FullCoverageOpaque", one_pixel(GlyphContent::Mask, {255}), {10, 20, 30, 255}, {10, 20, 30, 255}},
        // e = 255 * 128 = 32640; (32640 + 127) / 255 = 128.
        GlyphCase{"HalfFillAlpha", one_pixel(GlyphContent::Mask, {255}), {10, 20, 30, 128}, {10, 20, 30, 128}},
        GlyphCase{"PartialCoverage", one_pixel(GlyphContent::Mask, {64}), {10, 20, 30, 255}, {10, 20, 30, 64}},
        GlyphCase{"TooFaintIsSkipped", one_pixel(GlyphContent::Mask, {1}), {10, 20, 30, 100}, {0, 0, 0, 0}},
        GlyphCase{"FillAlphaZeroDrawsNothing", one_pixel(GlyphContent::Mask, {255}), {10, 20, 30, 0}, {0, 0, 0, 0}},
        GlyphCase{"SubpixelAveragesThree",
                  one_pixel(GlyphContent::SubpixelMask, {30, 60, 91, 255}),
                  {1, 2, 3, 255},
                  {1, 2, 3, 60}},
        GlyphCase{"ColourKeepsItsOwnRgb",
                  one_pixel(GlyphContent::Color, {200, 100, 50, 255}),
                  {1, 2, 3, 255},
                  {200, 100, 50, 255}},
        GlyphCase{"ColourTakesTheFillAlpha",
                  one_pixel(GlyphContent::Color, {200, 100, 50, 255}),
                  {1, 2, 3, 128},
                  {200, 100, 50, 128}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(GlyphColouringPlacement, PixelsOutsideTheSpriteAreLeftOut) {
    RgbaImage sprite = RgbaImage::make(2, 2);
    const GlyphImage glyph{0, 0, 2, 2, GlyphContent::Mask, {255, 255, 255, 255}};
    draw_glyph(sprite, 1, -1, glyph, {9, 9, 9, 255});
    EXPECT_EQ(sprite.pixel(1, 0), (Rgba{9, 9, 9, 255}));
    EXPECT_EQ(sprite.pixel(0, 0)[3], 0);
    EXPECT_EQ(sprite.pixel(1, 1)[3], 0);
}

// ---- the border

struct PadCase {
    std::string name;
    TextLayerStyle style;
    std::uint32_t pad;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

TextLayerStyle sized(float font_size) {
    TextLayerStyle style;
    style.font_size = font_size;
    return style;
}

template <typename Edit>
TextLayerStyle with(TextLayerStyle style, Edit edit) {
    edit(style);
    return style;
}

class EffectPad : public testing::TestWithParam<PadCase> {};

TEST_P(EffectPad, BorderIsWideEnoughForEveryEffect) { EXPECT_EQ(effect_pad(GetParam().style), GetParam().pad); }

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectPad,
    testing::Values(
        PadCase{"NoEffects", sized(40), 0}, PadCase{"Margin", with(sized(40), [](auto& s) { s.margin = 10; }), 10},
        PadCase{"HugeMarginIsBounded", with(sized(40), [](auto& s) { s.margin = 4'000'000'000u; }), 4096},
        PadCase{"Stroke",
                with(sized(40),
                     [](auto& s) {
                         s.stroke = TextStroke{{}, 3};
                     }),
                4},
        PadCase{"HugeStrokeIsBounded",
                with(sized(40),
                     [](auto& s) {
                         s.stroke = TextStroke{{}, 1e9f};
                     }),
                4096},
        PadCase{"NotANumberStrokeIsNone",
                with(sized(40),
                     [](auto& s) {
                         s.stroke = TextStroke{{}, kNaN};
                     }),
                0},
        // ceil(10 / 1.4142135 + 1) = 9.
        PadCase{"ShadowDistance",
                with(sized(40),
                     [](auto& s) {
                         s.shadow = TextShadow{{}, 0, 10};
                     }),
                9},
        PadCase{"NegativeShadowDistance",
                with(sized(40),
                     [](auto& s) {
                         s.shadow = TextShadow{{}, 0, -10};
                     }),
                9},
        // b = 0.05 * 20 = 1: a radius of 1 and an allowance of 2.
        PadCase{"SmallBlur",
                with(sized(20),
                     [](auto& s) {
                         s.shadow = TextShadow{{}, 0.05f, 0};
                     }),
                3},
        // b = 0.4: no blur at all.
        PadCase{"BlurTooSmallToBlur",
                with(sized(20),
                     [](auto& s) {
                         s.shadow = TextShadow{{}, 0.02f, 0};
                     }),
                1},
        PadCase{"InfiniteShadowIsBounded",
                with(sized(kInf),
                     [](auto& s) {
                         s.shadow = TextShadow{{}, kInf, kInf};
                     }),
                1},
        // g = 0.18 * 40 = 7.2.
        PadCase{"Background", with(sized(40), [](auto& s) { s.background = TextBackground{}; }), 8},
        PadCase{"BackgroundAtLeastTwo", with(sized(5), [](auto& s) { s.background = TextBackground{}; }), 2},
        PadCase{"BackgroundNotANumberSize", with(sized(kNaN), [](auto& s) { s.background = TextBackground{}; }), 2},
        // u = 3.6.
        PadCase{"Underline", with(sized(20), [](auto& s) { s.underline = true; }), 4},
        PadCase{"UnderlineAndStroke",
                with(sized(20),
                     [](auto& s) {
                         s.underline = true;
                         s.stroke = TextStroke{{}, 2};
                     }),
                7},
        PadCase{"EverythingIsBoundedTogether",
                with(sized(1e30f),
                     [](auto& s) {
                         s.underline = true;
                         s.stroke = TextStroke{{}, 4096};
                         s.shadow = TextShadow{{}, 1, 4096};
                     }),
                4096}),
    [](const auto& param_info) { return param_info.param.name; });

// ---- masks

Mask random_mask(std::uint32_t width, std::uint32_t height, unsigned seed, int density) {
    std::mt19937 random(seed);
    Mask mask = Mask::make(width, height);
    for (auto& value : mask.data)
        value = static_cast<int>(random() % 100) < density ? static_cast<std::uint8_t>(random() % 256) : 0;
    return mask;
}

// The largest value within the disc of radius s around each pixel, by looking at every neighbour.
Mask dilate_by_definition(const Mask& mask, float s) {
    Mask out = Mask::make(mask.width, mask.height);
    const int reach = static_cast<int>(std::ceil(s));
    for (std::uint32_t y = 0; y < mask.height; ++y) {
        for (std::uint32_t x = 0; x < mask.width; ++x) {
            std::uint8_t best = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    if (static_cast<float>(dx * dx) + static_cast<float>(dy * dy) > s * s) continue;
                    const long sx = static_cast<long>(x) + dx, sy = static_cast<long>(y) + dy;
                    if (sx < 0 || sy < 0 || sx >= mask.width || sy >= mask.height) continue;
                    best = std::max(best, mask.at(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy)));
                }
            }
            out.data[y * mask.width + x] = best;
        }
    }
    return out;
}

TEST(DilateMask, IsTheLargestCoverageWithinTheDisc) {
    for (const float s : {0.5f, 1.0f, 1.5f, 2.0f, 2.7f, 5.0f}) {
        for (const int density : {2, 30}) {
            const Mask mask = random_mask(23, 17, static_cast<unsigned>(s * 10) + density, density);
            EXPECT_EQ(dilate_mask(mask, s), dilate_by_definition(mask, s)) << "s " << s << " density " << density;
        }
    }
}

TEST(DilateMask, OnePixelGrowsIntoADiscKeepingItsLevel) {
    Mask mask = Mask::make(7, 7);
    mask.data[3 * 7 + 3] = 140;
    const Mask grown = dilate_mask(mask, 2.0f);
    const char* expected[] = {".......", "...#...", "..###..", ".#####.", "..###..", "...#...", "......."};
    for (std::uint32_t y = 0; y < 7; ++y) {
        for (std::uint32_t x = 0; x < 7; ++x) {
            EXPECT_EQ(grown.at(x, y), expected[y][x] == '#' ? 140 : 0) << x << "," << y;
        }
    }
}

std::vector<std::uint8_t> blur_by_definition(const std::vector<std::uint8_t>& src, std::uint32_t w, std::uint32_t h,
                                             std::uint32_t radius, BlurDirection direction) {
    std::vector<std::uint8_t> out(src.size());
    const int e = static_cast<int>(radius);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            unsigned sum = 0;
            for (int j = -e; j <= e; ++j) {
                const int sx = direction == BlurDirection::Horizontal
                                   ? std::clamp<int>(static_cast<int>(x) + j, 0, static_cast<int>(w) - 1)
                                   : static_cast<int>(x);
                const int sy = direction == BlurDirection::Vertical
                                   ? std::clamp<int>(static_cast<int>(y) + j, 0, static_cast<int>(h) - 1)
                                   : static_cast<int>(y);
                sum += src[static_cast<std::size_t>(sy) * w + sx];
            }
            out[y * w + x] = static_cast<std::uint8_t>((sum + radius) / (2 * radius + 1));
        }
    }
    return out;
}

TEST(BoxBlurPass, AveragesTheClampedWindowAlongRowsOrColumns) {
    const Mask mask = random_mask(19, 11, 7, 40);
    for (const auto direction : {BlurDirection::Horizontal, BlurDirection::Vertical}) {
        for (const std::uint32_t radius : {1u, 2u, 6u, 40u}) {
            std::vector<std::uint8_t> out(mask.data.size());
            box_blur_pass(mask.data, out, mask.width, mask.height, radius, direction);
            EXPECT_EQ(out, blur_by_definition(mask.data, mask.width, mask.height, radius, direction))
                << "radius " << radius;
        }
    }
}

TEST(BoxBlurPass, ImpulseSpreadsEvenlyAndEdgesHoldTheirLevel) {
    std::vector<std::uint8_t> row = {0, 0, 255, 0, 0};
    std::vector<std::uint8_t> out(5);
    box_blur_pass(row, out, 5, 1, 1, BlurDirection::Horizontal);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 85, 85, 85, 0}));
    const std::vector<std::uint8_t> flat(5, 200);
    box_blur_pass(flat, out, 5, 1, 3, BlurDirection::Horizontal);
    EXPECT_EQ(out, flat);
}

TEST(PaintMask, ShiftsTheMaskAndSkipsFaintPixels) {
    RgbaImage canvas = RgbaImage::make(8, 8);
    Mask mask = Mask::make(8, 8);
    mask.data[2 * 8 + 2] = 255;
    mask.data[6 * 8 + 6] = 1;  // e = 100 < 128
    paint_mask(canvas, mask, 3, -1, {10, 20, 30, 100});
    EXPECT_EQ(canvas.pixel(5, 1), (Rgba{10, 20, 30, 100}));
    std::size_t painted = 0;
    for (std::size_t i = 3; i < canvas.data.size(); i += 4) painted += canvas.data[i] != 0;
    EXPECT_EQ(painted, 1u);
}

// ---- underline geometry

GlyphSprite sprite(std::uint64_t line, float x, float y, std::uint32_t width, float baseline) {
    GlyphSprite s;
    s.image = RgbaImage::make(width, width == 0 ? 0 : 5);
    s.line = line;
    s.offset = {x, y};
    s.baseline = baseline;
    return s;
}

TEST(UnderlineSpans, OneBarPerLineUnderItsInkedClusters) {
    const std::vector<GlyphSprite> sprites = {sprite(0, 0.0f, 0.0f, 10, 15.0f), sprite(0, 12.5f, 0.0f, 8, 15.4f),
                                              sprite(0, 60.0f, 0.0f, 0, 99.0f), sprite(1, 3.2f, 20.0f, 6, 35.0f)};
    // font 20: offset 1.6, thickness round(1.2) = 1; pad 4.
    const auto bars = underline_spans(sprites, 20.0f, true, 4, 100, 100);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0], (PixelRect{4, 21, 25, 22}));  // x1 = ceil(12.5 + 8 + 4); y0 = round(15.4 + 1.6 + 4)
    EXPECT_EQ(bars[1], (PixelRect{7, 41, 14, 42}));  // floor(3.2 + 4), ceil(9.2 + 4)
    EXPECT_TRUE(underline_spans(sprites, 20.0f, false, 4, 100, 100).empty());
}

TEST(UnderlineSpans, ThicknessGrowsWithTheFontAndBarsClipToTheCanvas) {
    const std::vector<GlyphSprite> sprites = {sprite(0, -10.0f, 0.0f, 200, 40.0f)};
    // font 50: offset 4, thickness 3.
    EXPECT_EQ(underline_spans(sprites, 50.0f, true, 0, 100, 100), (std::vector<PixelRect>{{0, 44, 100, 47}}));
    EXPECT_EQ(underline_spans(sprites, 50.0f, true, 0, 100, 45), (std::vector<PixelRect>{{0, 44, 100, 45}}));
    EXPECT_TRUE(underline_spans(sprites, 50.0f, true, 0, 100, 44).empty());
    // A size that is not a number keeps a 1-pixel bar right on the baseline.
    EXPECT_EQ(underline_spans(sprites, kNaN, true, 0, 100, 100), (std::vector<PixelRect>{{0, 40, 100, 41}}));
}

// ---- the composition

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kShadow{0, 0, 0, 255};

// One opaque square sprite of `side` pixels filling the ink box.
TextRaster square_raster(std::uint32_t side, std::uint8_t alpha = 255) {
    TextRaster raster;
    GlyphSprite s = sprite(0, 0, 0, 0, static_cast<float>(side));
    s.image = RgbaImage::make(side, side);
    for (std::size_t i = 0; i < s.image.data.size(); i += 4) {
        s.image.data[i] = s.image.data[i + 1] = s.image.data[i + 2] = 255;
        s.image.data[i + 3] = alpha;
    }
    raster.sprites.push_back(s);
    raster.width = raster.height = side;
    return raster;
}

std::size_t count_alpha(const RgbaImage& image, std::uint8_t alpha) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < image.data.size(); i += 4) n += image.data[i] == alpha;
    return n;
}

TEST(ApplyTextEffects, NoEffectsIsTheInkBoxItself) {
    const TextRaster raster = square_raster(6);
    const RgbaImage image = apply_text_effects(raster, sized(20));
    EXPECT_EQ(image, raster.sprites[0].image);
}

TEST(ApplyTextEffects, MarginIsATransparentBorder) {
    const RgbaImage image = apply_text_effects(square_raster(6), with(sized(20), [](auto& s) { s.margin = 10; }));
    ASSERT_EQ(image.width, 26u);
    EXPECT_EQ(image.pixel(10, 10), kWhite);
    EXPECT_EQ(image.pixel(9, 10)[3], 0);
    EXPECT_EQ(count_alpha(image, 255), 36u);
}

TEST(ApplyTextEffects, ShadowWithoutBlurIsTheSilhouetteShifted) {
    const RgbaImage image = apply_text_effects(square_raster(4), with(sized(20), [](auto& s) {
                                                   s.shadow = TextShadow{kShadow, 0, 10};
                                               }));
    ASSERT_EQ(image.width, 22u);  // 4 + 2 * 9
    for (std::uint32_t y = 0; y < 22; ++y) {
        for (std::uint32_t x = 0; x < 22; ++x) {
            const bool text = x >= 9 && x < 13 && y >= 9 && y < 13;
            const bool shadow = x >= 16 && x < 20 && y >= 16 && y < 20;
            const Rgba expected = text ? kWhite : shadow ? kShadow : Rgba{0, 0, 0, 0};
            ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(ApplyTextEffects, BlurredShadowSpreadsAndFades) {
    const RgbaImage image = apply_text_effects(square_raster(4), with(sized(20), [](auto& s) {
                                                   s.shadow = TextShadow{kShadow, 0.1f, 0};
                                               }));
    // b = 2: radius 2, allowance 4, pad 5.
    ASSERT_EQ(image.width, 14u);
    EXPECT_GT(image.pixel(3, 7)[3], 0);
    EXPECT_LT(image.pixel(3, 7)[3], 255);
    EXPECT_EQ(image.pixel(0, 0)[3], 0);
}

TEST(ApplyTextEffects, StrokeSurroundsTheTextAndCastsTheShadow) {
    // A stroke with alpha 0 draws nothing but still widens the shadow.
    const auto style = with(sized(20), [](auto& s) {
        s.stroke = TextStroke{{0, 0, 0, 0}, 2};
        s.shadow = TextShadow{{0, 0, 255, 255}, 0, 10};
    });
    const RgbaImage image = apply_text_effects(square_raster(4), style);
    const std::uint32_t pad = effect_pad(style);
    ASSERT_EQ(pad, 11u);                                                   // 2 + 7.07 + 1, ceil
    EXPECT_EQ(image.pixel(pad - 1, pad)[3], 0);                            // no visible stroke
    EXPECT_EQ(image.pixel(pad - 2 + 7, pad + 7), (Rgba{0, 0, 255, 255}));  // the shadow of the stroke
    EXPECT_EQ(image.pixel(pad - 3 + 7, pad + 7)[3], 0);

    const RgbaImage stroked = apply_text_effects(square_raster(4), with(sized(20), [](auto& s) {
                                                     s.stroke = TextStroke{{255, 0, 0, 255}, 2};
                                                 }));
    ASSERT_EQ(stroked.width, 4u + 2 * 3);
    EXPECT_EQ(stroked.pixel(1, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(stroked.pixel(4, 4), kWhite);
    EXPECT_EQ(stroked.pixel(0, 4)[3], 0);
}

TEST(ApplyTextEffects, TranslucentTextGivesATranslucentStroke) {
    const RgbaImage image = apply_text_effects(square_raster(4, 128), with(sized(20), [](auto& s) {
                                                   s.stroke = TextStroke{{255, 0, 0, 255}, 2};
                                               }));
    for (std::uint32_t x = 0; x < 3; ++x) EXPECT_LE(image.pixel(x, 4)[3], 128);
    EXPECT_EQ(image.pixel(1, 4), (Rgba{255, 0, 0, 128}));
}

TEST(ApplyTextEffects, BackgroundRadiusRoundsTheCorners) {
    const auto bubble = [](float radius, std::uint8_t alpha) {
        return apply_text_effects(square_raster(10), with(sized(40), [&](auto& s) {
                                      s.background = TextBackground{{0, 128, 0, alpha}, radius};
                                  }));
    };
    const RgbaImage square = bubble(0.0f, 255);
    ASSERT_EQ(square.width, 26u);  // pad 8, bubble from 0.8 to 25.2
    EXPECT_EQ(square.pixel(1, 1), (Rgba{0, 128, 0, 255}));
    EXPECT_EQ(square.pixel(13, 0)[3], 51);  // an anti-aliased edge: 0.2 of the pixel is covered
    const RgbaImage round = bubble(1.0f, 255);
    EXPECT_EQ(round.pixel(1, 1)[3], 0);  // the corner is cut by a full half-circle
    EXPECT_EQ(round.pixel(13, 1), (Rgba{0, 128, 0, 255}));
    const RgbaImage invisible = bubble(0.5f, 0);
    EXPECT_EQ(invisible.width, 26u);  // the border still includes the bubble's margin
    EXPECT_EQ(count_alpha(invisible, 0), 26u * 26 - 100);
}

TEST(ApplyTextEffects, UnderlineBarsAreFilledWithTheFill) {
    TextRaster raster = square_raster(10);
    const RgbaImage image = apply_text_effects(raster, with(sized(20), [](auto& s) {
                                                   s.underline = true;
                                                   s.fill = {255, 255, 255, 255};
                                               }));
    // pad 4; bar top round(10 + 1.6 + 4) = 16, 1 pixel thick, from x 4 to 14.
    ASSERT_EQ(image.width, 18u);
    for (std::uint32_t x = 0; x < 18; ++x) EXPECT_EQ(image.pixel(x, 16)[3], x >= 4 && x < 14 ? 255 : 0) << x;
    EXPECT_EQ(image.pixel(8, 17)[3], 0);
}

TEST(ApplyTextEffects, TransparentFillStillOutlinesTheUnderlineBars) {
    TextRaster raster = square_raster(10, 0);
    const RgbaImage image = apply_text_effects(raster, with(sized(20), [](auto& s) {
                                                   s.underline = true;
                                                   s.fill = {255, 255, 255, 0};
                                                   s.stroke = TextStroke{{255, 0, 0, 255}, 1};
                                               }));
    // pad ceil(3.6 + 1 + 1) = 6; the bar at row round(10 + 1.6 + 6) = 18 is not drawn, its outline is.
    ASSERT_EQ(image.width, 22u);
    EXPECT_EQ(image.pixel(10, 18), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.pixel(10, 17), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.pixel(10, 10)[3], 0);  // no glyph, no outline around it
}

TEST(ApplyTextEffects, SpritesOffTheCanvasAreLeftOut) {
    TextRaster raster = square_raster(4);
    raster.sprites.push_back(raster.sprites[0]);
    raster.sprites.push_back(raster.sprites[0]);
    raster.sprites[1].offset = {kNaN, 0};
    raster.sprites[2].offset = {-1e30f, kInf};
    const auto style = with(sized(20), [](auto& s) { s.underline = true; });
    const RgbaImage image = apply_text_effects(raster, style);
    // The square, and its bar stretched by the far sprite to the canvas's left edge: 8 pixels.
    EXPECT_EQ(image.width, 4u + 2 * effect_pad(style));
    EXPECT_EQ(count_alpha(image, 255), 16u + 8u);
}

TEST(ApplyTextEffects, CanvasPastTheSideLimitIsEmpty) {
    const auto style = with(sized(20), [](auto& s) { s.margin = 100; });
    EXPECT_TRUE(apply_text_effects(square_raster(10), style, 209).empty());
    EXPECT_EQ(apply_text_effects(square_raster(10), style, 210).width, 210u);
}

}  // namespace
