// Routes of frame items through the offscreen targets: which pass reads and writes which target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_plan.hpp"

namespace morvane::compositor::detail {
namespace {

using Lines = std::vector<std::string>;

LayerEffect fx(std::string id, std::vector<float> values) { return {std::move(id), std::move(values)}; }

const CubeLut& some_lut() {
    static const CubeLut lut =
        *CubeLut::parse("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    return lut;
}

LayerLut lut_of(float intensity) { return LayerLut{{"grade.cube", 1, 2}, some_lut(), intensity}; }

Layer solid_layer(std::vector<LayerEffect> effects = {}) {
    Layer layer{.content = SolidContent{{255, 0, 0, 255}}};
    layer.effects = std::move(effects);
    return layer;
}

struct ActiveCase {
    const char* name;
    std::vector<LayerEffect> effects;
    bool active;
};

void PrintTo(const ActiveCase& c, std::ostream* os) { *os << c.name; }

class EffectsActive : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(EffectsActive, OnlyProgramsPastTheirThresholdCount) {
    const ActiveCase& c = GetParam();
    EXPECT_EQ(effects_active(c.effects), c.active);
    std::vector<PassStep> steps;
    EXPECT_EQ(plan_effect_chain(c.effects, Target::A, steps) == Target::A, !c.active);
    EXPECT_EQ(steps.empty(), !c.active);
}

const float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, EffectsActive,
    ::testing::Values(ActiveCase{"empty", {}, false},
                      ActiveCase{"no_program", {fx("sharpen", {1}), fx("glitch", {1}), fx("mirror", {1})}, false},
                      ActiveCase{"blur_zero", {fx("gaussian_blur", {0})}, false},
                      ActiveCase{"blur_nan", {fx("gaussian_blur", {NaN})}, false},
                      ActiveCase{"blur_no_value", {fx("gaussian_blur", {})}, false},
                      ActiveCase{"vignette_zero", {fx("vignette", {0})}, false},
                      ActiveCase{"pixelate_one", {fx("pixelate", {1})}, false},
                      ActiveCase{"pixelate_half", {fx("pixelate", {0.5f})}, false},
                      ActiveCase{"blur_half", {fx("gaussian_blur", {0.5f})}, true},
                      ActiveCase{"vignette_small", {fx("vignette", {0.01f})}, true},
                      ActiveCase{"pixelate_past_one", {fx("pixelate", {1.01f})}, true},
                      ActiveCase{"case_differs", {fx("Vignette", {1})}, false},
                      ActiveCase{"one_of_many", {fx("sharpen", {1}), fx("pixelate", {4})}, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct ChainCase {
    const char* name;
    std::vector<LayerEffect> effects;
    Lines trace;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class EffectChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(EffectChain, NeverSamplesTheTargetItRendersInto) {
    const ChainCase& c = GetParam();
    std::vector<PassStep> steps;
    plan_effect_chain(c.effects, Target::A, steps);
    EXPECT_EQ(describe(steps), c.trace);
    for (const PassStep& step : steps) {
        EXPECT_NE(step.input, step.output);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EffectChain,
    ::testing::Values(ChainCase{"vignette_then_blur",
                                {fx("vignette", {0.5f}), fx("gaussian_blur", {3})},
                                {"morvane.vignette a -> b", "morvane.blur_h b -> a", "morvane.blur_v a -> c"}},
                      ChainCase{"blur_vignette_pixelate",
                                {fx("gaussian_blur", {3}), fx("vignette", {0.5f}), fx("pixelate", {4})},
                                {"morvane.blur_h a -> b", "morvane.blur_v b -> c", "morvane.vignette c -> a",
                                 "morvane.pixelate a -> c"}},
                      ChainCase{"singles_alternate",
                                {fx("vignette", {1}), fx("pixelate", {2}), fx("vignette", {1})},
                                {"morvane.vignette a -> b", "morvane.pixelate b -> a", "morvane.vignette a -> b"}},
                      ChainCase{"two_blurs",
                                {fx("gaussian_blur", {2}), fx("gaussian_blur", {5})},
                                {"morvane.blur_h a -> b", "morvane.blur_v b -> c", "morvane.blur_h c -> b",
                                 "morvane.blur_v b -> c"}},
                      ChainCase{"skipped_effects_leave_no_trace",
                                {fx("sharpen", {1}), fx("vignette", {0}), fx("pixelate", {8}), fx("grain", {1})},
                                {"morvane.pixelate a -> b"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(EffectChain, PassesCarryTheFirstValue) {
    std::vector<PassStep> steps;
    const std::vector<LayerEffect> effects{fx("gaussian_blur", {40, 7})};
    plan_effect_chain(effects, Target::A, steps);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].value, 40.0f);
    EXPECT_EQ(steps[1].value, 40.0f);
}

struct ItemCase {
    const char* name;
    FrameItem item;
    Lines trace;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ItemRoutes : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemRoutes, FollowTheOffscreenTargets) { EXPECT_EQ(describe(plan_item(GetParam().item)), GetParam().trace); }

Layer with_lut(Layer layer) {
    layer.lut = lut_of(0.8f);
    return layer;
}

Adjustment adjustment(std::vector<LayerEffect> effects, std::optional<ColorGrade> grade, bool lut) {
    Adjustment a;
    a.effects = std::move(effects);
    a.grade = grade;
    if (lut) {
        a.lut = lut_of(1);
    }
    return a;
}

Transition transition(std::string id) {
    Layer out = with_lut(solid_layer({fx("gaussian_blur", {8})}));
    return Transition{0.5f, out, solid_layer(), std::move(id)};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemRoutes,
    ::testing::Values(
        ItemCase{"plain_layer", solid_layer(), {"morvane.pass -> canvas"}},
        ItemCase{"sharpen_only_layer", solid_layer({fx("sharpen", {1})}), {"morvane.pass -> canvas"}},
        ItemCase{"layer_with_lut",
                 with_lut(solid_layer({fx("sharpen", {1})})),
                 {"morvane.offscreen.base -> a", "morvane.lut a -> b", "morvane.blit b -> canvas"}},
        ItemCase{"layer_vignette_lut",
                 with_lut(solid_layer({fx("vignette", {1})})),
                 {"morvane.offscreen.base -> a", "morvane.vignette a -> b", "morvane.lut b -> c",
                  "morvane.blit c -> canvas"}},
        ItemCase{"layer_blur_lut",
                 with_lut(solid_layer({fx("gaussian_blur", {4})})),
                 {"morvane.offscreen.base -> a", "morvane.blur_h a -> b", "morvane.blur_v b -> c", "morvane.lut c -> b",
                  "morvane.blit b -> canvas"}},
        ItemCase{"layer_blur",
                 solid_layer({fx("gaussian_blur", {4})}),
                 {"morvane.offscreen.base -> a", "morvane.blur_h a -> b", "morvane.blur_v b -> c",
                  "morvane.blit c -> canvas"}},
        ItemCase{"adjustment_with_nothing", adjustment({fx("sharpen", {1})}, std::nullopt, false), {}},
        ItemCase{"adjustment_lut_only",
                 adjustment({}, std::nullopt, true),
                 {"morvane.blit_replace canvas -> a", "morvane.lut a -> b", "morvane.blit_replace b -> canvas"}},
        ItemCase{
            "adjustment_grade_only",
            adjustment({}, ColorGrade{.contrast = 1}, false),
            {"morvane.blit_replace canvas -> a", "morvane.canvas_grade a -> b", "morvane.blit_replace b -> canvas"}},
        ItemCase{"adjustment_chain_ending_in_a",
                 adjustment({fx("vignette", {1}), fx("pixelate", {2})}, ColorGrade{}, true),
                 {"morvane.blit_replace canvas -> a", "morvane.vignette a -> b", "morvane.pixelate b -> a",
                  "morvane.canvas_grade a -> b", "morvane.lut b -> c", "morvane.blit_replace c -> canvas"}},
        ItemCase{"adjustment_chain_ending_in_b",
                 adjustment({fx("vignette", {1})}, ColorGrade{}, true),
                 {"morvane.blit_replace canvas -> a", "morvane.vignette a -> b", "morvane.canvas_grade b -> a",
                  "morvane.lut a -> b", "morvane.blit_replace b -> canvas"}},
        ItemCase{"adjustment_blur_only",
                 adjustment({fx("gaussian_blur", {2})}, std::nullopt, false),
                 {"morvane.blit_replace canvas -> a", "morvane.blur_h a -> b", "morvane.blur_v b -> c",
                  "morvane.blit_replace c -> canvas"}},
        ItemCase{"crossfade_ignores_the_layers_effects_and_lut",
                 transition("crossfade"),
                 {"morvane.transition.out -> a", "morvane.transition.in -> b", "morvane.crossfade a b -> c",
                  "morvane.blit c -> canvas"}},
        ItemCase{"wipe_left",
                 transition("wipe_left"),
                 {"morvane.transition.out -> a", "morvane.transition.in -> b", "morvane.wipe a b -> c",
                  "morvane.blit c -> canvas"}},
        ItemCase{"other_wipes_cross_fade",
                 transition("Wipe_Left"),
                 {"morvane.transition.out -> a", "morvane.transition.in -> b", "morvane.crossfade a b -> c",
                  "morvane.blit c -> canvas"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ItemRoutes, NoPassSamplesItsOwnOutputAndOnlySnapshotsReadTheCanvas) {
    const std::vector<FrameItem> items{
        adjustment({fx("gaussian_blur", {2}), fx("vignette", {1}), fx("pixelate", {3})}, ColorGrade{}, true),
        adjustment({fx("vignette", {1}), fx("gaussian_blur", {2})}, ColorGrade{}, true),
        with_lut(solid_layer({fx("pixelate", {3}), fx("gaussian_blur", {2}), fx("vignette", {1})})),
        transition("wipe_left"),
    };
    for (const FrameItem& item : items) {
        for (const PassStep& step : plan_item(item)) {
            EXPECT_NE(step.input, step.output);
            EXPECT_NE(step.second, step.output);
            if (step.input == Target::Canvas) {
                EXPECT_EQ(step.program, PassProgram::BlitReplace);
            }
        }
    }
}

struct IntensityCase {
    const char* name;
    float given;
    float applied;
};

void PrintTo(const IntensityCase& c, std::ostream* os) { *os << c.name; }

class LutIntensity : public ::testing::TestWithParam<IntensityCase> {};

TEST_P(LutIntensity, IsClampedBeforeThePass) {
    Layer layer = solid_layer();
    layer.lut = lut_of(GetParam().given);
    const std::vector<PassStep> steps = plan_item(layer);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].program, PassProgram::Lut);
    EXPECT_EQ(steps[1].value, GetParam().applied);
}

INSTANTIATE_TEST_SUITE_P(Table, LutIntensity,
                         ::testing::Values(IntensityCase{"within", 0.8f, 0.8f}, IntensityCase{"above_one", 1.7f, 1},
                                           IntensityCase{"below_zero", -0.5f, 0}, IntensityCase{"not_a_number", NaN, 0},
                                           IntensityCase{"zero", 0, 0}, IntensityCase{"one", 1, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace morvane::compositor::detail
