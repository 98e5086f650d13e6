#include "morvane/text/text_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace {

using morvane::core::RgbaImage;
using namespace morvane::text;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TextLayerStyle base_style() {
    TextLayerStyle style = TextLayerStyle{}.with_family(FontFamily::named("DejaVu Sans"));
    style.font_size = 32;
    style.line_height = 40;
    style.fill = {255, 255, 255, 255};
    return style;
}

template <typename Edit>
TextLayerStyle styled(Edit edit) {
    TextLayerStyle style = base_style();
    edit(style);
    return style;
}

std::size_t count_alpha_above(const RgbaImage& image, std::uint8_t alpha) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < image.data.size(); i += 4) n += image.data[i] > alpha;
    return n;
}

std::uint8_t max_alpha(const RgbaImage& image) {
    std::uint8_t best = 0;
    for (std::size_t i = 3; i < image.data.size(); i += 4) best = std::max(best, image.data[i]);
    return best;
}

class TextRendererTest : public testing::Test {
protected:
    TextRenderer renderer;
};

// ---- what has ink

TEST_F(TextRendererTest, TextWithoutInkIsEmptyWhateverTheEffects) {
    const TextLayerStyle everything = styled([](auto& s) {
        s.background = TextBackground{{0, 0, 255, 255}, 0.5f};
        s.stroke = TextStroke{{0, 0, 0, 255}, 3};
        s.shadow = TextShadow{{0, 0, 0, 255}, 0.2f, 5};
        s.underline = true;
        s.margin = 12;
    });
    for (const char* text : {"", " ", "   ", "\n", " \n \n", "\t"}) {
        const RgbaImage image = renderer.rasterize_cached(text, everything);
        EXPECT_EQ(image.width, 0u) << '"' << text << '"';
        EXPECT_EQ(image.height, 0u);
        EXPECT_TRUE(image.data.empty());
    }
    EXPECT_EQ(renderer.bitmap_cache_size(), 6u);  // empty results are cached like any other
}

TEST_F(TextRendererTest, ImageIsTheInkBoxColouredWithTheFill) {
    const TextLayerStyle style = styled([](auto& s) { s.fill = {200, 100, 50, 255}; });
    const TextRaster raster = renderer.rasterize_glyphs("Morvane", style);
    const RgbaImage image = renderer.rasterize_cached("Morvane", style);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, raster.width);
    EXPECT_EQ(image.height, raster.height);
    EXPECT_GT(count_alpha_above(image, 254), 50u);
    for (std::size_t i = 0; i < image.data.size(); i += 4) {
        if (image.data[i + 3] == 0) continue;
        ASSERT_EQ(image.data[i], 200);
        ASSERT_EQ(image.data[i + 1], 100);
        ASSERT_EQ(image.data[i + 2], 50);
    }
    // The ink box is tight: every edge row and column has ink.
    const auto row_has_ink = [&](std::uint32_t y) {
        for (std::uint32_t x = 0; x < image.width; ++x)
            if (image.pixel(x, y)[3]) return true;
        return false;
    };
    const auto column_has_ink = [&](std::uint32_t x) {
        for (std::uint32_t y = 0; y < image.height; ++y)
            if (image.pixel(x, y)[3]) return true;
        return false;
    };
    EXPECT_TRUE(row_has_ink(0) && row_has_ink(image.height - 1));
    EXPECT_TRUE(column_has_ink(0) && column_has_ink(image.width - 1));
}

TEST_F(TextRendererTest, FillAlphaScalesTheGlyphs) {
    EXPECT_EQ(max_alpha(renderer.rasterize_cached("Hi", styled([](auto& s) { s.fill[3] = 128; }))), 128);
    const RgbaImage invisible = renderer.rasterize_cached("Hi", styled([](auto& s) { s.fill[3] = 0; }));
    ASSERT_FALSE(invisible.empty());  // the ink box stays, its pixels do not
    EXPECT_EQ(max_alpha(invisible), 0);
}

TEST_F(TextRendererTest, FamilyWeightAndStyleChangeTheGlyphs) {
    const RgbaImage plain = renderer.rasterize_cached("Title", base_style());
    EXPECT_NE(plain, renderer.rasterize_cached("Title", styled([](auto& s) { s.bold = true; })));
    EXPECT_NE(plain, renderer.rasterize_cached("Title", styled([](auto& s) { s.italic = true; })));
    EXPECT_NE(plain, renderer.rasterize_cached("Title", styled([](auto& s) {
                                                   s.family = FontFamily{FontFamily::Kind::Serif, {}};
                                               })));
    EXPECT_NE(plain, renderer.rasterize_cached("Title", styled([](auto& s) {
                                                   s.family = FontFamily{FontFamily::Kind::Monospace, {}};
                                               })));
    // An unknown family falls back to an installed one rather than drawing nothing.
    EXPECT_FALSE(
        renderer.rasterize_cached("Title", styled([](auto& s) { s.family = FontFamily::named("No Such Family"); }))
            .empty());
}

TEST_F(TextRendererTest, InvalidUtf8IsDrawnWithReplacementCharacters) {
    const RgbaImage plain = renderer.rasterize_cached("abcd", base_style());
    for (const std::string& text : {std::string("ab\xff\xfe"
                                                "cd"),
                                    std::string("ab\0cd", 5), std::string("ab\xe2\x82")}) {
        const RgbaImage image = renderer.rasterize_cached(text, base_style());
        EXPECT_FALSE(image.empty());
        EXPECT_NE(image, plain);
    }
}

TEST(TextRenderers, EachThreadsOwnRendererDrawsAlone) {
    const std::vector<std::string> texts = {"First title", "Second\nline", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                                            "a\xc3\xa9"};
    const TextLayerStyle style = styled([](auto& s) { s.stroke = TextStroke{{0, 0, 0, 255}, 2}; });
    std::vector<RgbaImage> expected;
    {
        TextRenderer alone;
        for (const std::string& text : texts) expected.push_back(alone.rasterize_cached(text, style));
    }
    std::vector<std::vector<RgbaImage>> results(4);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < results.size(); ++t) {
            threads.emplace_back([&, t] {
                TextRenderer own;
                for (int round = 0; round < 3; ++round) {
                    results[t].clear();
                    for (const std::string& text : texts) results[t].push_back(own.rasterize_cached(text, style));
                }
                list_font_families();
            });
        }
    }
    for (const auto& result : results) EXPECT_EQ(result, expected);
}

// ---- clusters and lines

TEST_F(TextRendererTest, SpritesAreClustersInByteOrder) {
    const TextRaster raster = renderer.rasterize_glyphs("a\xc3\xa9 e\xcc\x81x", base_style());  // a é space e+accent x
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (const GlyphSprite& sprite : raster.sprites) ranges.emplace_back(sprite.start, sprite.end);
    EXPECT_EQ(ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 1}, {1, 3}, {3, 4}, {4, 7}, {7, 8}}));
    EXPECT_TRUE(raster.sprites[2].image.empty());  // the space has no ink but keeps its place
}

TEST_F(TextRendererTest, RightToLeftClustersKeepByteOrderButRunLeftwards) {
    const TextRaster raster =
        renderer.rasterize_glyphs("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", base_style());  // a Hebrew word
    ASSERT_EQ(raster.sprites.size(), 4u);
    for (std::size_t i = 1; i < raster.sprites.size(); ++i) {
        EXPECT_EQ(raster.sprites[i].start, raster.sprites[i - 1].end);
        EXPECT_LT(raster.sprites[i].offset[0], raster.sprites[i - 1].offset[0]);
    }
}

TEST_F(TextRendererTest, LineBreaksAndWrappingMakeVisualLines) {
    const TextRaster two = renderer.rasterize_glyphs("one\ntwo", base_style());
    EXPECT_EQ(two.sprites.front().line, 0u);
    EXPECT_EQ(two.sprites.back().line, 1u);
    // Baselines one line height apart.
    EXPECT_FLOAT_EQ(two.sprites.back().baseline - two.sprites.front().baseline, 40.0f);

    const std::string text = "a few words that will not fit on one line";
    const TextRaster unwrapped = renderer.rasterize_glyphs(text, base_style());
    EXPECT_EQ(unwrapped.sprites.back().line, 0u);
    const TextRaster wrapped = renderer.rasterize_glyphs(text, styled([](auto& s) { s.wrap_width = 200.0f; }));
    EXPECT_GE(wrapped.sprites.back().line, 3u);
    EXPECT_LE(wrapped.width, 200u);
    // A wrap width that is not a number wraps nothing.
    EXPECT_EQ(renderer.rasterize_cached(text, styled([](auto& s) { s.wrap_width = kNaN; })),
              renderer.rasterize_cached(text, base_style()));
}

// ---- alignment

TEST_F(TextRendererTest, OneLineLooksTheSameWhateverTheAlignment) {
    for (const std::optional<float> wrap : {std::optional<float>{}, std::optional<float>{777.3f}}) {
        const auto aligned = [&](TextAlignH align) {
            return renderer.rasterize_cached("Quarterly results", styled([&](auto& s) {
                                                 s.align_h = align;
                                                 s.wrap_width = wrap;
                                             }));
        };
        const RgbaImage left = aligned(TextAlignH::Left);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(aligned(TextAlignH::Center), left);
        EXPECT_EQ(aligned(TextAlignH::Right), left);
    }
}

TEST_F(TextRendererTest, AlignmentMovesLinesButNotTheGlyphsOwnPixels) {
    const std::string text = "A much wider first line\nshort";
    const auto raster = [&](TextAlignH align) {
        return renderer.rasterize_glyphs(text, styled([&](auto& s) { s.align_h = align; }));
    };
    const TextRaster left = raster(TextAlignH::Left), center = raster(TextAlignH::Center),
                     right = raster(TextAlignH::Right);
    ASSERT_EQ(left.sprites.size(), center.sprites.size());
    ASSERT_EQ(left.sprites.size(), right.sprites.size());
    const GlyphSprite* first_short = nullptr;
    for (std::size_t i = 0; i < left.sprites.size(); ++i) {
        EXPECT_EQ(center.sprites[i].image, left.sprites[i].image) << i;
        EXPECT_EQ(right.sprites[i].image, left.sprites[i].image) << i;
        if (!first_short && left.sprites[i].line == 1) first_short = &left.sprites[i];
    }
    ASSERT_NE(first_short, nullptr);
    const std::size_t at = static_cast<std::size_t>(first_short - left.sprites.data());
    const float shift_center = center.sprites[at].offset[0] - left.sprites[at].offset[0];
    const float shift_right = right.sprites[at].offset[0] - left.sprites[at].offset[0];
    EXPECT_GT(shift_center, 50.0f);
    EXPECT_NEAR(shift_right, 2.0f * shift_center, 1.0f);
    EXPECT_EQ(center.width, left.width);  // the wide line fixes the box
}

// ---- clamps and limits

TEST_F(TextRendererTest, FontSizeBelowOneIsLaidOutAtOnePixel) {
    const RgbaImage one = renderer.rasterize_cached("Hello", styled([](auto& s) { s.font_size = 1; }));
    for (const float size : {0.0f, -0.0f, -5.0f, kNaN, -kInf}) {
        EXPECT_EQ(renderer.rasterize_cached("Hello", styled([&](auto& s) { s.font_size = size; })), one) << size;
    }
}

TEST_F(TextRendererTest, LetterSpacingIsClamped) {
    const auto spaced = [&](float spacing) {
        return renderer.rasterize_cached("ab", styled([&](auto& s) { s.letter_spacing = spacing; }));
    };
    const RgbaImage widest = spaced(4096.0f);
    EXPECT_GT(widest.width, 4096u);
    EXPECT_EQ(spaced(1e9f), widest);
    EXPECT_EQ(spaced(kInf), spaced(0.0f));
    EXPECT_EQ(spaced(kNaN), spaced(0.0f));
    EXPECT_LT(spaced(-10.0f).width, spaced(0.0f).width);
}

TEST_F(TextRendererTest, HugeLineHeightChangesOneLineNotAtAll) {
    const RgbaImage normal = renderer.rasterize_cached("Line", base_style());
    EXPECT_EQ(renderer.rasterize_cached("Line", styled([](auto& s) { s.line_height = 1e30f; })), normal);
    EXPECT_EQ(renderer.rasterize_cached("Line", styled([](auto& s) { s.line_height = kNaN; })), normal);
    // Two lines that far apart are past the side limit.
    EXPECT_TRUE(renderer.rasterize_cached("Line\nLine", styled([](auto& s) { s.line_height = 1e30f; })).empty());
}

TEST_F(TextRendererTest, LayersPastTheSideLimitAreEmpty) {
    for (const float size : {kInf, 1e6f, 20000.0f}) {
        EXPECT_TRUE(renderer.rasterize_cached("W", styled([&](auto& s) { s.font_size = size; })).empty()) << size;
    }
    // So is a long text whose spacing alone would reach millions of pixels.
    EXPECT_TRUE(
        renderer.rasterize_cached(std::string(600, 'x'), styled([](auto& s) { s.letter_spacing = 4096; })).empty());

    TextRenderer small(TextRendererOptions{.max_bitmap_side = 100});
    EXPECT_TRUE(small.rasterize_cached("W", styled([](auto& s) { s.font_size = 150; })).empty());
    EXPECT_TRUE(small.rasterize_cached("a wide line of text", base_style()).empty());
    const RgbaImage fits = small.rasterize_cached("ok", base_style());
    ASSERT_FALSE(fits.empty());
    // The effects' border counts too.
    EXPECT_TRUE(small.rasterize_cached("ok", styled([&](auto& s) { s.margin = 50 - fits.height / 2; })).empty());
}

// ---- composition through the renderer

struct PadCase {
    std::string name;
    TextLayerStyle style;
    std::uint32_t pad;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

class RendererPads : public testing::TestWithParam<PadCase> {};

TEST_P(RendererPads, ImageIsTheInkBoxPlusTheBorder) {
    TextRenderer renderer;
    const TextRaster raster = renderer.rasterize_glyphs("Pad", GetParam().style);
    const RgbaImage image = renderer.rasterize_cached("Pad", GetParam().style);
    EXPECT_EQ(image.width, raster.width + 2 * GetParam().pad);
    EXPECT_EQ(image.height, raster.height + 2 * GetParam().pad);
}

INSTANTIATE_TEST_SUITE_P(Styles, RendererPads,
                         testing::Values(PadCase{"None", base_style(), 0},
                                         PadCase{"Margin", styled([](auto& s) { s.margin = 10; }), 10},
                                         PadCase{"Stroke", styled([](auto& s) {
                                                     s.stroke = TextStroke{{0, 0, 0, 255}, 3};
                                                 }),
                                                 4},
                                         PadCase{"Shadow", styled([](auto& s) {
                                                     s.shadow = TextShadow{{0, 0, 0, 255}, 0, 10};
                                                 }),
                                                 9},
                                         PadCase{"Background", styled([](auto& s) {
                                                     s.font_size = 40;
                                                     s.background = TextBackground{{0, 0, 0, 255}, 0};
                                                 }),
                                                 8},
                                         PadCase{"Underline", styled([](auto& s) {
                                                     s.font_size = 20;
                                                     s.underline = true;
                                                 }),
                                                 4}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST_F(TextRendererTest, UnderlineRunsUnderEachLineInTheFill) {
    const TextLayerStyle style = styled([](auto& s) {
        s.font_size = 20;
        s.underline = true;
        s.fill = {250, 240, 10, 255};
    });
    const std::string text = "Long first line\nend";
    const TextRaster raster = renderer.rasterize_glyphs(text, style);
    const RgbaImage image = renderer.rasterize_cached(text, style);
    const std::uint32_t pad = effect_pad(style);
    const auto bars = underline_spans(raster.sprites, 20, true, pad, image.width, image.height);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_LT(bars[1].x1 - bars[1].x0, bars[0].x1 - bars[0].x0);
    for (const PixelRect& bar : bars) {
        EXPECT_EQ(bar.y1 - bar.y0, 1u);
        for (std::uint32_t x = bar.x0; x < bar.x1; ++x) ASSERT_EQ(image.pixel(x, bar.y0), style.fill) << x;
    }
    // Rounded from the baseline plus 1.6 pixels.
    EXPECT_EQ(bars[0].y0, static_cast<std::uint32_t>(std::round(raster.sprites.front().baseline + 1.6f + pad)));
}

// ---- caches

TEST_F(TextRendererTest, RepeatedLayerComesFromTheBitmapCacheAsACopy) {
    const RgbaImage first = renderer.rasterize_cached("Again", base_style());
    const RgbaImage second = renderer.rasterize_cached("Again", base_style());
    EXPECT_EQ(first, second);
    EXPECT_NE(first.data.data(), second.data.data());
    EXPECT_EQ(renderer.stats().compositions, 1u);
    EXPECT_EQ(renderer.stats().layouts, 1u);
    // The vertical alignment is the caller's business: same image, no new work.
    EXPECT_EQ(renderer.rasterize_cached("Again", styled([](auto& s) { s.align_v = TextAlignV::Bottom; })), first);
    EXPECT_EQ(renderer.stats().compositions, 1u);
}

TEST_F(TextRendererTest, SharedRequestsOfOneLayerAreOneImageUnderOneKey) {
    const morvane::core::SharedImage first = renderer.rasterize_shared("Again", base_style());
    const morvane::core::SharedImage again = renderer.rasterize_shared("Again", base_style());
    EXPECT_NE(first.key, 0u);
    EXPECT_EQ(again.key, first.key);
    EXPECT_EQ(again.image.get(), first.image.get());
    EXPECT_EQ(first.pixels(), renderer.rasterize_cached("Again", base_style()));
    EXPECT_EQ(renderer.stats().compositions, 1u);
    const morvane::core::SharedImage stroked = renderer.rasterize_shared("Again", styled([](auto& s) {
                                                                             s.stroke = TextStroke{{0, 0, 0, 255}, 2};
                                                                         }));
    EXPECT_NE(stroked.key, first.key);
    EXPECT_NE(stroked.pixels(), first.pixels());
}

TEST_F(TextRendererTest, EffectChangesReuseTheSprites) {
    const std::vector<TextLayerStyle> variants = {
        base_style(),
        styled([](auto& s) {
            s.shadow = TextShadow{{0, 0, 0, 255}, 0.1f, 4};
        }),
        styled([](auto& s) {
            s.stroke = TextStroke{{0, 0, 0, 255}, 2};
        }),
        styled([](auto& s) {
            s.background = TextBackground{{0, 0, 0, 255}, 0.3f};
        }),
        styled([](auto& s) { s.underline = true; }),
        styled([](auto& s) { s.margin = 3; }),
    };
    for (const TextLayerStyle& style : variants) renderer.rasterize_cached("Effects", style);
    EXPECT_EQ(renderer.stats().layouts, 1u);
    EXPECT_EQ(renderer.stats().compositions, variants.size());
    // Anything that changes the sprites lays out again.
    renderer.rasterize_cached("Effects", styled([](auto& s) { s.fill = {1, 2, 3, 255}; }));
    renderer.rasterize_cached("Effects", styled([](auto& s) { s.font_size = -0.0f; }));
    renderer.rasterize_cached("Effects", styled([](auto& s) { s.font_size = 0.0f; }));
    EXPECT_EQ(renderer.stats().layouts, 4u);
}

TEST_F(TextRendererTest, CachesAreEmptiedWholeAtSixtyFourEntries) {
    for (int i = 0; i < 64; ++i) renderer.rasterize_cached("layer " + std::to_string(i), base_style());
    EXPECT_EQ(renderer.bitmap_cache_size(), 64u);
    EXPECT_EQ(renderer.layout_cache_size(), 64u);
    renderer.rasterize_cached("layer 64", base_style());
    EXPECT_EQ(renderer.bitmap_cache_size(), 1u);
    EXPECT_EQ(renderer.layout_cache_size(), 1u);
    renderer.rasterize_cached("layer 0", base_style());
    EXPECT_EQ(renderer.stats().layouts, 66u);
    EXPECT_EQ(renderer.stats().compositions, 66u);
}

TEST_F(TextRendererTest, BitmapCacheEmptiesAloneWhenLayoutsAreReused) {
    for (int i = 0; i < 64; ++i)
        renderer.rasterize_cached("same", styled([&](auto& s) { s.margin = static_cast<std::uint32_t>(i); }));
    renderer.rasterize_cached("same", styled([](auto& s) { s.margin = 64; }));
    EXPECT_EQ(renderer.bitmap_cache_size(), 1u);
    EXPECT_EQ(renderer.layout_cache_size(), 1u);
    EXPECT_EQ(renderer.stats().layouts, 1u);
}

// ---- installed families

TEST(ListFontFamilies, SortedByteWiseWithoutDuplicates) {
    const std::vector<std::string> families = list_font_families();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}) {
        EXPECT_EQ(std::count(families.begin(), families.end(), family), 1) << family;
    }
}

}  // namespace
