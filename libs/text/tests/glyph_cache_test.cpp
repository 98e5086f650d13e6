#include "glyph_cache.hpp"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using morvane::text::FaceSource;
using morvane::text::GlyphCache;
using morvane::text::GlyphContent;
using morvane::text::GlyphImage;
using morvane::text::GlyphKey;

// The file fontconfig matches for a family, as the layout engine would hand it over.
std::string font_file(const char* family) {
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>(family)), FcPatternDestroy);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                  FcPatternDestroy);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(file);
}

constexpr std::uint32_t kGlyphA = 36;  // "A" in the DejaVu faces
constexpr std::uint32_t kGlyphI = 44;  // "I"

class GlyphCacheTest : public testing::Test {
protected:
    void SetUp() override {
        file = font_file("DejaVu Sans");
        ASSERT_FALSE(file.empty());
    }
    std::string file;
};

std::uint32_t ink_of(const GlyphImage& image) {
    return static_cast<std::uint32_t>(
        std::count_if(image.data.begin(), image.data.end(), [](auto v) { return v != 0; }));
}

TEST_F(GlyphCacheTest, DrawsCoverageMasksAtTheSizeAndPhaseAsked) {
    GlyphCache cache;
    const std::uint32_t face = cache.face_slot({file});
    const GlyphImage* small = cache.image({face, kGlyphA, 20 * 64, 0});
    const GlyphImage* large = cache.image({face, kGlyphA, 40 * 64, 0});
    const GlyphImage* shifted = cache.image({face, kGlyphA, 20 * 64, 2});
    ASSERT_TRUE(small && large && shifted);
    EXPECT_EQ(small->content, GlyphContent::Mask);
    EXPECT_TRUE(small->has_ink());
    EXPECT_NEAR(small->top, 15, 1);  // the cap height of a 20-pixel "A"
    EXPECT_NEAR(large->height, 2 * small->height, 2);
    EXPECT_NE(shifted->data, small->data);                       // half a pixel to the right
    EXPECT_EQ(cache.image({face, kGlyphA, 20 * 64, 0}), small);  // a second request is the same image
    EXPECT_EQ(cache.size(), 3u);
}

TEST_F(GlyphCacheTest, SynthesisedBoldAndSlantChangeTheGlyph) {
    GlyphCache cache;
    const GlyphImage* plain = cache.image({cache.face_slot({file}), kGlyphI, 32 * 64, 0});
    const GlyphImage* bold = cache.image({cache.face_slot({file, 0, true}), kGlyphI, 32 * 64, 0});
    const GlyphImage* slanted =
        cache.image({cache.face_slot({file, 0, false, {1.0, 0.2, 0.0, 1.0}}), kGlyphI, 32 * 64, 0});
    ASSERT_TRUE(plain && bold && slanted);
    EXPECT_GT(ink_of(*bold), ink_of(*plain));
    EXPECT_GE(slanted->width, plain->width + 4);  // the top leans right by a fifth of the height
}

TEST_F(GlyphCacheTest, WhatCannotBeDrawnHasNoImage) {
    GlyphCache cache;
    EXPECT_EQ(cache.image({cache.face_slot({"/nonexistent/font.ttf"}), kGlyphA, 20 * 64, 0}), nullptr);
    EXPECT_EQ(cache.image({cache.face_slot({file}), kGlyphA, 0, 0}), nullptr);
    EXPECT_EQ(cache.image({cache.face_slot({file}), 0xFFFFFF, 20 * 64, 0}), nullptr);
    const GlyphImage* space = cache.image({cache.face_slot({file}), 3, 20 * 64, 0});  // " "
    EXPECT_TRUE(space == nullptr || !space->has_ink());
}

TEST_F(GlyphCacheTest, EmptiesWholeOncePastItsByteLimit) {
    GlyphCache cache(4096);
    const std::uint32_t face = cache.face_slot({file});
    for (std::uint32_t glyph = kGlyphA; glyph < kGlyphA + 26; ++glyph) cache.image({face, glyph, 24 * 64, 0});
    EXPECT_GT(cache.bytes(), 4096u);
    cache.trim();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    ASSERT_NE(cache.image({face, kGlyphA, 24 * 64, 0}), nullptr);
    cache.trim();  // under the limit: kept
    EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
