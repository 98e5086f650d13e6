#include "morvane/models/looks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvane::models {
namespace {

const float kNan = std::nanf("");
const float kInf = std::numeric_limits<float>::infinity();

TEST(Looks, ValidatorsReportTheFirstFailure) {
    const struct {
        LookCheck result;
        const char* failure;
    } cases[] = {
        {Mask{MaskKind::Circle, 1.0f, false}.validate(), nullptr},
        {Mask{MaskKind::Circle, 1.5f, false}.validate(), "invalid parameter: mask feather = 1.5 out of range [0, 1]"},
        {Mask{MaskKind::Circle, 1.0000001f, false}.validate(),
         "invalid parameter: mask feather = 1.0000001 out of range [0, 1]"},
        {ChromaKey{{}, 0.0f, 2.0f}.validate(), "invalid parameter: chroma shadow = 2 out of range [0, 1]"},
        {ChromaKey{{}, kNan, 2.0f}.validate(), "invalid parameter: chroma strength = NaN out of range [0, 1]"},
        {Filter{"Vivid", 3.0f}.validate(), "invalid parameter: unknown filter 'Vivid'"},
        {Filter{"vivid", kNan}.validate(), "invalid parameter: filter intensity = NaN out of range [0, 1]"},
        {Filter{"berry", 0.0f}.validate(), nullptr},
        {Lut{" \t\u3000", 0.5f}.validate(), "invalid parameter: empty LUT path"},
        {Lut{" a.cube", 1.0f}.validate(), nullptr},
        {Lut{"a.cube", -0.1f}.validate(), "invalid parameter: LUT intensity = -0.1 out of range [0, 1]"},
        {ColorAdjustments{0, 2.0f, 0, 0, kNan}.validate(), "invalid parameter: contrast = 2 out of range [-1, 1]"},
        {ColorAdjustments{0, 0, 0, -kInf, 0}.validate(), "invalid parameter: exposure = -inf out of range [-1, 1]"},
        {ColorAdjustments{-1, 1, -1, 1, -1}.validate(), nullptr},
        {CropRect{0.5f, 0.5f, 0.5f, 0.5f}.validate(), nullptr},
        {CropRect{0.5f, 0.5f, 0.6f, 0.5f}.validate(), "invalid parameter: crop: kept region must lie inside the frame"},
        {CropRect{0, 0, 0.005f, 1}.validate(), "invalid parameter: crop: kept region must be at least 0.01 per axis"},
        {CropRect{kNan, 0, 0.005f, 1}.validate(), "invalid parameter: crop: non-finite component"},
        {CropRect{0, 0, 0.01f, 1}.validate(), nullptr},
    };
    for (const auto& c : cases) {
        if (c.failure == nullptr) {
            EXPECT_TRUE(c.result) << c.result.error().message();
        } else {
            ASSERT_FALSE(c.result) << c.failure;
            EXPECT_EQ(c.result.error().message(), c.failure);
        }
    }
}

TEST(Looks, Catalogs) {
    EXPECT_EQ(FilterPreset::catalog().size(), 10u);
    EXPECT_EQ(AnimationPreset::catalog().size(), 21u);
    EXPECT_EQ(AnimationPreset::find("fade_in")->slot, AnimationSlot::In);
    EXPECT_EQ(AnimationPreset::find("drop")->slot, AnimationSlot::Out);
    EXPECT_TRUE(AnimationPreset::find("wave")->text_only);
    EXPECT_EQ(AnimationPreset::find("pop")->slot, AnimationSlot::Combo);
    EXPECT_EQ(AnimationPreset::find(""), nullptr);
    EXPECT_EQ(TextEffectPreset::find("Neon"), nullptr);
}

TEST(Looks, TextEffectPresetReplacesShadowStrokeAndBackground) {
    TextStyle style;
    style.background = TextBackground{{1, 2, 3, 4}, 0.5f};
    style.effect_preset = "neon";
    ASSERT_TRUE(TextEffectPreset::apply(style));
    EXPECT_FALSE(style.background);
    EXPECT_EQ(style.stroke, (TextStroke{{57, 255, 20, 255}, 4.0f}));
    EXPECT_EQ(style.shadow->rgba, (Rgba{57, 255, 20, 200}));
    style.effect_preset = "glow";
    ASSERT_TRUE(TextEffectPreset::apply(style));
    EXPECT_FALSE(style.stroke);

    style.effect_preset = "sparkle";
    const TextStyle before = style;
    EXPECT_EQ(TextEffectPreset::apply(style).error().message(), "invalid parameter: unknown text effect 'sparkle'");
    EXPECT_EQ(style, before);
    TextStyle none;
    EXPECT_TRUE(TextEffectPreset::apply(none));
    EXPECT_EQ(none, TextStyle{});
}

}  // namespace
}  // namespace morvane::models
