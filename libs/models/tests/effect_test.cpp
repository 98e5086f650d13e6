#include "morvane/models/effect.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace morvane::models {
namespace {

TEST(EffectCatalog, FindsExactIdsOnly) {
    EXPECT_EQ(EffectDef::find("Glow"), nullptr);
    EXPECT_EQ(EffectDef::find("glow "), nullptr);
    EXPECT_EQ(EffectDef::find(""), nullptr);
    const EffectDef* glow = EffectDef::find("glow");
    ASSERT_NE(glow, nullptr);
    ASSERT_EQ(glow->params.size(), 2u);
    EXPECT_EQ(glow->params[0].name, "threshold");
    EXPECT_EQ(glow->params[1].name, "intensity");
    EXPECT_EQ(EffectDef::catalog().size(), 10u);
    std::size_t params = 0;
    for (const EffectDef& def : EffectDef::catalog()) {
        params += def.params.size();
    }
    EXPECT_EQ(params, 13u);
    EXPECT_EQ(EffectDef::find("pixelate")->params[0].label, "Cell Size");
}

TEST(EffectInstance, ResolvesHeldValuesOrDefaults) {
    EffectInstance vignette{"vignette", {}};
    EXPECT_FLOAT_EQ(vignette.resolve_params("amount", 0).value(), 0.6f);
    EXPECT_FLOAT_EQ(vignette.resolve_params("amount", 1e6).value(), 0.6f);
    ASSERT_TRUE(params::set_effect_param_constant(vignette, 0, 0.9f));
    EXPECT_FLOAT_EQ(vignette.resolve_params("amount", 3).value(), 0.9f);
    EXPECT_FALSE(vignette.resolve_params("radius", 0));

    const EffectInstance blur{"blur", {}};
    EXPECT_FALSE(blur.resolve_params("radius", 0));
    EXPECT_EQ(blur.def().error().message(), "invalid parameter: unknown effect 'blur'");
}

// Each setter call on a fresh instance, the failure text it must give (or none), and the
// instance must be unchanged after a failure.
TEST(EffectInstance, SettersCheckInOrderAndChangeNothingOnFailure) {
    using Setter = std::expected<void, ModelError> (*)(EffectInstance&);
    const struct {
        const char* effect;
        Setter call;
        const char* failure;
    } cases[] = {
        {"gaussian_blur", [](EffectInstance& e) { return params::set_effect_param_constant(e, 0, 64.0f); }, nullptr},
        {"gaussian_blur", [](EffectInstance& e) { return params::set_effect_param_constant(e, 0, 64.5f); },
         "invalid parameter: radius = 64.5 out of range [0, 64]"},
        {"gaussian_blur", [](EffectInstance& e) { return params::set_effect_param_constant(e, 1, 1.0f); },
         "invalid parameter: effect 'gaussian_blur' has no parameter at index 1"},
        {"gaussian_blur", [](EffectInstance& e) { return params::set_effect_param_constant(e, 1, std::nanf("")); },
         "invalid parameter: effect 'gaussian_blur' has no parameter at index 1"},
        {"gaussian_blur", [](EffectInstance& e) { return params::set_effect_param_constant(e, 0, std::nanf("")); },
         "invalid parameter: radius = NaN out of range [0, 64]"},
        {"sharpen", [](EffectInstance& e) { return params::set_effect_param_constant(e, 0, 3.0f); }, nullptr},
        {"blur", [](EffectInstance& e) { return params::set_effect_param_constant(e, 0, 1.0f); },
         "invalid parameter: unknown effect 'blur'"},
        {"glow", [](EffectInstance& e) { return params::set_effect_param_keyframe(e, 1, 10, 5.0f, Easing::linear()); },
         "invalid parameter: intensity = 5 out of range [0, 4]"},
        {"glow",
         [](EffectInstance& e) {
             return params::set_effect_param_keyframe(e, 1, 10, 1.0f, Easing::bezier(2, 0, 0, 1));
         },
         "invalid parameter: bezier easing x control points must be in 0..=1"},
        {"glow", [](EffectInstance& e) { return params::remove_effect_param_keyframe(e, 0, 12); },
         "invalid parameter: no keyframe at tick 12 on glow.threshold"},
        {"glow", [](EffectInstance& e) { return params::remove_effect_param_keyframe(e, 2, 12); },
         "invalid parameter: effect 'glow' has no parameter at index 2"},
    };
    for (const auto& c : cases) {
        EffectInstance instance{c.effect, {}};
        const EffectInstance before = instance;
        const auto result = c.call(instance);
        if (c.failure == nullptr) {
            EXPECT_TRUE(result) << c.effect;
        } else {
            ASSERT_FALSE(result) << c.failure;
            EXPECT_EQ(result.error().message(), c.failure);
            EXPECT_EQ(instance, before);
        }
    }
}

TEST(EffectInstance, KeyframesReplaceTheDefaultAndRemovalKeepsTheEntry) {
    EffectInstance glow{"glow", {}};
    ASSERT_TRUE(params::set_effect_param_keyframe(glow, 1, 10, 2.0f, Easing::linear()));
    EXPECT_FLOAT_EQ(glow.resolve_params("intensity", 0).value(), 2.0f);  // not the default 0.8
    ASSERT_TRUE(params::set_effect_param_keyframe(glow, 1, 20, 4.0f, Easing::linear()));
    EXPECT_FLOAT_EQ(glow.resolve_params("intensity", 15).value(), 3.0f);
    ASSERT_TRUE(params::remove_effect_param_keyframe(glow, 1, 20));
    ASSERT_TRUE(params::remove_effect_param_keyframe(glow, 1, 10));
    ASSERT_NE(glow.params.get("intensity"), nullptr);
    EXPECT_EQ(*glow.params.get("intensity"), ScalarParam::constant(2.0f));
    const auto again = params::remove_effect_param_keyframe(glow, 1, 10);
    EXPECT_EQ(again.error().message(), "invalid parameter: no keyframe at tick 10 on glow.intensity");
    ASSERT_TRUE(params::set_effect_param_constant(glow, 1, 0.5f));
    EXPECT_TRUE(glow.validate());
}

TEST(EffectInstance, ValidateStoredInstances) {
    EffectInstance vignette{"vignette", {}};
    vignette.params.insert("radius", ScalarParam::constant(1.0f));
    EXPECT_EQ(vignette.validate().error().message(), "invalid parameter: effect 'vignette' has no parameter 'radius'");

    EffectInstance glow{"glow", {}};
    glow.params.insert("threshold", ScalarParam::keyframed({{0, 0.5f}, {5, 1.5f}}));
    EXPECT_EQ(glow.validate().error().message(), "invalid parameter: threshold = 1.5 out of range [0, 1]");
    EXPECT_EQ(check_param_range(EffectDef::find("glow")->params[0], ScalarParam::keyframed({{0, 0.5f}, {5, 1.5f}}))
                  .error()
                  .message(),
              "invalid parameter: threshold = 1.5 out of range [0, 1]");

    EffectInstance empty_keys{"glow", {}};
    empty_keys.params.insert("threshold", ScalarParam::keyframed({}));
    EXPECT_EQ(empty_keys.validate().error().message(), "invalid parameter: keyframed param with no keyframes");
    EXPECT_FLOAT_EQ(empty_keys.resolve_params("threshold", 4).value(), 0.0f);

    EXPECT_EQ((EffectInstance{"blur", {}}.validate().error().message()), "invalid parameter: unknown effect 'blur'");
    EXPECT_TRUE((EffectInstance{"mirror", {}}.validate()));
}

}  // namespace
}  // namespace morvane::models
