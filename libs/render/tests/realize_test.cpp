// What realisation computes before the GPU: the sticker frame at a time, box centres around a
// rotated anchor, the text alignment shift, the effect table and the conversion back to straight
// alpha.
#include "morvane/render/realize.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "morvane/render/renderer.hpp"

namespace morvane::render {
namespace {

StickerAnimation animation(std::vector<std::uint32_t> delays) {
    StickerAnimation a;
    for (const std::uint32_t d : delays) {
        a.frames.push_back(core::SharedImage::make(core::RgbaImage::make(1, 1)));
        a.delays_ms.push_back(d);
        a.total_ms += d;
    }
    return a;
}

TEST(StickerFrame, LoopsOverTheDelays) {
    const StickerAnimation three = animation({100, 100, 100});
    EXPECT_EQ(sticker_frame_index(three, 0.25), 2u);  // 250 > 200
    EXPECT_EQ(sticker_frame_index(three, 0.35), 0u);  // 350 mod 300 = 50
    EXPECT_EQ(sticker_frame_index(three, 0.1), 1u);
    EXPECT_EQ(sticker_frame_index(three, -4.0), 0u);
    EXPECT_EQ(sticker_frame_index(animation({100}), 7.0), 0u);
    EXPECT_EQ(sticker_frame_index(animation({0, 0}), 7.0), 0u);
    EXPECT_EQ(sticker_frame_index(three, 1e30), sticker_frame_index(three, 1e30));
}

TEST(LayerCentre, KeepsTheAnchorPointWhereverTheBoxTurns) {
    const Vec2 still = layer_centre({500, 300}, {0, 0}, 100, 50, 0);
    EXPECT_FLOAT_EQ(still.x, 550);
    EXPECT_FLOAT_EQ(still.y, 325);
    const Vec2 turned = layer_centre({500, 300}, {0, 0}, 100, 50, std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(turned.x, 475, 1e-3);
    EXPECT_NEAR(turned.y, 350, 1e-3);
    const Vec2 centred = layer_centre({7, 9}, {0.5f, 0.5f}, 100, 50, 1.0f);
    EXPECT_FLOAT_EQ(centred.x, 7);
    EXPECT_FLOAT_EQ(centred.y, 9);
}

TEST(TextAlignment, MovesTheBoxToTheCanvasEdge) {
    const Vec2 left = text_alignment_shift(text::TextAlignH::Left, text::TextAlignV::Middle, 400, 100, 1920, 1080);
    EXPECT_FLOAT_EQ(left.x, -760);
    EXPECT_FLOAT_EQ(left.y, 0);
    const Vec2 corner = text_alignment_shift(text::TextAlignH::Right, text::TextAlignV::Bottom, 400, 100, 1920, 1080);
    EXPECT_FLOAT_EQ(corner.x, 760);
    EXPECT_FLOAT_EQ(corner.y, 490);
    const Vec2 top = text_alignment_shift(text::TextAlignH::Center, text::TextAlignV::Top, 400, 100, 1920, 1080);
    EXPECT_FLOAT_EQ(top.x, 0);
    EXPECT_FLOAT_EQ(top.y, -490);
}

TEST(EffectTable, KeepsKnownIdsWithEveryValue) {
    const std::vector<ResolvedEffect> chain{
        {"Glow", {1, 2}}, {"vignette", {0.5f}}, {"glow", {0.1f, 0.2f, 0.3f}}, {"no_such", {}}, {"mirror", {}}};
    const auto descriptors = effect_descriptors(chain);
    ASSERT_EQ(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0].id, "vignette");
    EXPECT_EQ(descriptors[1].id, "glow");
    EXPECT_EQ(descriptors[1].values, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(descriptors[2].id, "mirror");
    for (const char* id :
         {"gaussian_blur", "sharpen", "pixelate", "glitch", "chromatic_aberration", "grain", "zoom_blur"}) {
        EXPECT_EQ(effect_descriptors({{id, {1}}}).size(), 1u) << id;
    }
}

TEST(Unpremultiply, RestoresStraightAlphaOfPartlyCoveredPixels) {
    std::vector<std::uint8_t> pixels{50, 100, 0, 102, 200, 10, 0, 100, 9, 8, 7, 0, 1, 2, 3, 255, 77, 66};
    unpremultiply_rgba(pixels);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{125, 250, 0, 102, 255, 26, 0, 100, 9, 8, 7, 0, 1, 2, 3, 255, 77, 66}));
}

}  // namespace
}  // namespace morvane::render
