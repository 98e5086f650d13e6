#include "morvane/models/persist/look_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "persist_test_support.hpp"

namespace morvane::models {
namespace {

using testing::expect_outcomes;
using testing::expect_round_trip;
using testing::read_ok;
using testing::written;
using testing::written_compact;

float next_above(float value) { return std::nextafter(value, 2.0f); }

TEST(PersistLooks, LooksLeaveOutWhatHoldsItsDefault) {
    EXPECT_EQ(written_compact(Mask{MaskKind::Star, 0.0f, false}), R"({"kind":"star"})");
    EXPECT_EQ(written_compact(Mask{MaskKind::Heart, -0.0f, true}), R"({"kind":"heart","invert":true})");
    EXPECT_EQ(written_compact(Mask{MaskKind::Circle, 0.25f, false}), R"({"kind":"circle","feather":0.25})");
    EXPECT_EQ(written_compact(ChromaKey{Rgb{0, 255, 0}, 0.0f, 0.0f}), R"({"rgb":[0,255,0]})");
    EXPECT_EQ(written_compact(ChromaKey{Rgb{1, 2, 3}, 0.5f, 0.25f}), R"({"rgb":[1,2,3],"strength":0.5,"shadow":0.25})");
    EXPECT_EQ(written_compact(Filter{"warm", 0.8f}), R"({"id":"warm"})");
    EXPECT_EQ(written_compact(Filter{"warm", 0.0f}), R"({"id":"warm","intensity":0.0})");
    EXPECT_EQ(written_compact(Filter{"warm", next_above(0.8f)}), R"({"id":"warm","intensity":0.8000001})");
    EXPECT_EQ(written_compact(Lut{"/luts/a.cube", 0.8f}), R"({"path":"/luts/a.cube"})");
    EXPECT_EQ(written_compact(ColorAdjustments{.contrast = 0.3f}), R"({"contrast":0.3})");
    EXPECT_EQ(written_compact(ColorAdjustments{}), "{}");
    EXPECT_EQ(written_compact(CropRect{0.0f, 0.0f, 1.0f, 1.0f}), R"({"x":0.0,"y":0.0,"w":1.0,"h":1.0})");
    EXPECT_EQ(written(ChromaKey{Rgb{0, 255, 0}, 0.0f, 0.0f}), "{\n  \"rgb\": [\n    0,\n    255,\n    0\n  ]\n}");

    Mask nan_feather{MaskKind::Linear, std::nanf(""), false};
    EXPECT_EQ(written_compact(nan_feather), R"({"kind":"linear","feather":null})");
}

TEST(PersistLooks, LooksReadBothFormsWithTheirDefaults) {
    EXPECT_EQ(read_ok<Mask>("{\"kind\": \"star\"}"), (Mask{MaskKind::Star, 0.0f, false}));
    EXPECT_EQ(read_ok<Mask>("[\"circle\"]"), (Mask{MaskKind::Circle, 0.0f, false}));
    EXPECT_EQ(read_ok<Mask>("{\"kind\": {\"heart\": null}, \"feather\": 1}"), (Mask{MaskKind::Heart, 1.0f, false}));
    EXPECT_EQ(read_ok<Filter>("{\"id\": \"warm\"}"), (Filter{"warm", 0.8f}));
    EXPECT_EQ(read_ok<Filter>("{\"id\": \"noir\", \"strength\": 1}"), (Filter{"noir", 0.8f}));
    EXPECT_EQ(read_ok<Filter>("[\"unknown-preset\", 5]"), (Filter{"unknown-preset", 5.0f}));
    EXPECT_EQ(read_ok<Lut>("[\"/a.cube\"]"), (Lut{"/a.cube", 0.8f}));
    EXPECT_EQ(read_ok<ColorAdjustments>("{}"), ColorAdjustments{});
    EXPECT_EQ(read_ok<ColorAdjustments>("[]"), ColorAdjustments{});
    EXPECT_EQ(read_ok<ColorAdjustments>("[1, 2]"), (ColorAdjustments{1.0f, 2.0f, 0, 0, 0}));
    EXPECT_EQ(read_ok<ChromaKey>("[[0, 255, 0]]"), (ChromaKey{Rgb{0, 255, 0}, 0, 0}));
    EXPECT_EQ(read_ok<CropRect>("[0.1, 0, 1, 2]"), (CropRect{0.1f, 0.0f, 1.0f, 2.0f}));

    const Mask negative_zero = read_ok<Mask>(written(Mask{MaskKind::Star, -0.0f, false}));
    EXPECT_EQ(negative_zero.feather, 0.0f);
    EXPECT_FALSE(std::signbit(negative_zero.feather));

    expect_round_trip(Mask{MaskKind::Mirror, 0.5f, true});
    expect_round_trip(ChromaKey{Rgb{10, 20, 30}, 0.4f, 0.1f});
    expect_round_trip(Filter{"vivid", 1.0f});
    expect_round_trip(Lut{"/home/user/é.cube", 0.0f});
    expect_round_trip(ColorAdjustments{-1.0f, 0.5f, 0.25f, -0.125f, 1.0f});
    expect_round_trip(CropRect{0.25f, 0.125f, 0.5f, 0.75f});
}

TEST(PersistLooks, LookFailuresNameTheKeyOrTheExpectation) {
    expect_outcomes<CropRect>({
        {"{\"x\": 0, \"y\": 0}", "missing field `w`"},
        {"[0, 0, 1]", "invalid length 3, expected struct CropRect with 4 elements"},
        {"[0, 0, 1, 1, 1]", "invalid length 5, expected fewer elements in array"},
        {"{\"x\": \"0\", \"y\": 0, \"w\": 1, \"h\": 1}", "invalid type: string \"0\", expected f32"},
        {"{\"x\": null, \"y\": 0, \"w\": 1, \"h\": 1}", "invalid type: null, expected f32"},
        {"true", "invalid type: boolean `true`, expected struct CropRect"},
    });
    expect_outcomes<Mask>({
        {"[\"circle\", 0.5, true, 1]", "invalid length 4, expected fewer elements in array"},
        {"[]", "invalid length 0, expected struct Mask with 3 elements"},
        {"{}", "missing field `kind`"},
        {"{\"kind\": \"Heart\"}",
         "unknown variant `Heart`, expected one of `linear`, `mirror`, `circle`, `rectangle`, `heart`, `star`"},
        {"{\"kind\": 3}", "invalid type: integer `3`, expected string or map"},
        {"{\"kind\": {\"heart\": 1}}", "invalid type: integer `1`, expected unit"},
        {"{\"kind\": {}}", "invalid value: map, expected map with a single key"},
        {"{\"kind\": \"star\", \"invert\": 1}", "invalid type: integer `1`, expected a boolean"},
        {"{\"kind\": \"star\", \"feather\": null}", "invalid type: null, expected f32"},
        {"5", "invalid type: integer `5`, expected struct Mask"},
    });
    expect_outcomes<ChromaKey>({
        {"{\"rgb\": [0, 255]}", "invalid length 2, expected an array of length 3"},
        {"{\"rgb\": [0, 255, 0, 0]}", "invalid length 4, expected fewer elements in array"},
        {"{\"rgb\": [0, 255.0, 0]}", "invalid type: floating point `255.0`, expected u8"},
        {"{\"rgb\": [0, 256, 0]}", "invalid value: integer `256`, expected u8"},
        {"{\"rgb\": [0, -1, 0]}", "invalid value: integer `-1`, expected u8"},
        {"{\"rgb\": \"green\"}", "invalid type: string \"green\", expected an array of length 3"},
        {"{\"strength\": 1}", "missing field `rgb`"},
        {"[]", "invalid length 0, expected struct ChromaKey with 3 elements"},
        {"\"x\"", "invalid type: string \"x\", expected struct ChromaKey"},
    });
    expect_outcomes<Filter>({
        {"{}", "missing field `id`"},
        {"{\"id\": 5}", "invalid type: integer `5`, expected a string"},
        {"[]", "invalid length 0, expected struct Filter with 2 elements"},
        {"[\"a\", 1, 2]", "invalid length 3, expected fewer elements in array"},
        {"null", "invalid type: null, expected struct Filter"},
    });
    expect_outcomes<Lut>({
        {"{\"intensity\": 1}", "missing field `path`"},
        {"{\"path\": null}", "invalid type: null, expected a string"},
        {"[]", "invalid length 0, expected struct Lut with 2 elements"},
        {"1", "invalid type: integer `1`, expected struct Lut"},
    });
    expect_outcomes<ColorAdjustments>({
        {"[0, 0, 0, 0, 0, 0]", "invalid length 6, expected fewer elements in array"},
        {"{\"brightness\": true}", "invalid type: boolean `true`, expected f32"},
        {"\"none\"", "invalid type: string \"none\", expected struct ColorAdjustments"},
    });
}

TEST(PersistLooks, EffectParametersAreSortedPairs) {
    EffectInstance blur{"gaussian_blur", {}};
    EXPECT_EQ(written_compact(blur), R"({"effect_id":"gaussian_blur"})");
    EXPECT_EQ(read_ok<EffectInstance>("{\"effect_id\": \"glow\"}"), (EffectInstance{"glow", {}}));
    EXPECT_EQ(read_ok<EffectInstance>("[\"glow\"]"), (EffectInstance{"glow", {}}));
    EXPECT_EQ(written_compact(read_ok<EffectInstance>("{\"effect_id\": \"glow\", \"params\": []}")),
              R"({"effect_id":"glow"})");

    EffectInstance named{"vignette", {}};
    named.params.insert("b", ScalarParam::constant(1.0f));
    named.params.insert("a", ScalarParam::constant(2.0f));
    named.params.insert("ab", ScalarParam::keyframed({{0, 0.5f, Easing::linear()}, {10, 1.0f, Easing::ease_in()}}));
    EXPECT_EQ(
        written_compact(named),
        R"({"effect_id":"vignette","params":[["a",2.0],["ab",{"kf":[{"t":0,"v":0.5},{"t":10,"v":1.0,"e":"ease_in"}]}],["b",1.0]]})");
    expect_round_trip(named);

    const EffectInstance twice =
        read_ok<EffectInstance>(R"({"effect_id": "x", "params": [["radius", 4], ["radius", 6]]})");
    ASSERT_NE(twice.params.get("radius"), nullptr);
    EXPECT_EQ(*twice.params.get("radius"), ScalarParam::constant(6.0f));
    EXPECT_EQ(twice.params.entries.size(), 1u);

    expect_outcomes<EffectInstance>({
        {R"({"effect_id": "x", "params": {"radius": 4}})", "invalid type: map, expected a sequence"},
        {R"({"effect_id": "x", "params": null})", "invalid type: null, expected a sequence"},
        {R"({"effect_id": "x", "params": [["radius"]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"effect_id": "x", "params": [["radius", 4, 5]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"effect_id": "x", "params": [[4, 4]]})", "invalid type: integer `4`, expected a string"},
        {R"({"effect_id": "x", "params": ["radius"]})", "invalid type: string \"radius\", expected a tuple of size 2"},
        {R"({"effect_id": "x", "params": [["radius", "4"]]})", "data did not match any variant of untagged enum Param"},
        {R"({"effect_id": "x", "params": [["radius", {"kf": []}]]})", "keyframed param with no keyframes"},
        {R"({"params": []})", "missing field `effect_id`"},
        {R"(["glow", [], 1])", "invalid length 3, expected fewer elements in array"},
        {"[]", "invalid length 0, expected struct EffectInstance with 2 elements"},
        {"\"glow\"", "invalid type: string \"glow\", expected struct EffectInstance"},
    });
}

TEST(PersistLooks, AnimationsRolesLevelsAndSlots) {
    EXPECT_EQ(read_ok<AnimationRef>("{\"id\": \"pulse\"}"), AnimationRef{"pulse"});
    EXPECT_EQ(read_ok<AnimationRef>("[\"pulse\"]"), AnimationRef{"pulse"});
    EXPECT_EQ(written_compact(AnimationRef{"pulse"}), R"({"id":"pulse"})");
    expect_outcomes<AnimationRef>({
        {"[]", "invalid length 0, expected struct AnimationRef with 1 element"},
        {"[\"a\", \"b\"]", "invalid length 2, expected fewer elements in array"},
        {"{}", "missing field `id`"},
        {"\"pulse\"", "invalid type: string \"pulse\", expected struct AnimationRef"},
    });

    EXPECT_EQ(read_ok<StabilizeLevel>("\"max_smooth\""), StabilizeLevel::MaxSmooth);
    EXPECT_EQ(read_ok<AudioRole>("\"voiceover\""), AudioRole::Voiceover);
    EXPECT_EQ(read_ok<AudioRole>("{\"sfx\": null}"), AudioRole::Sfx);
    EXPECT_EQ(written(AudioRole::Extracted), "\"extracted\"");
    EXPECT_EQ(written(StabilizeLevel::Recommended), "\"recommended\"");
    expect_outcomes<StabilizeLevel>({
        {"\"MAX_SMOOTH\"", "unknown variant `MAX_SMOOTH`, expected one of `recommended`, `smooth`, `max_smooth`"},
    });
    expect_outcomes<AudioRole>({
        {"\"voice_over\"", "unknown variant `voice_over`, expected one of `music`, `sfx`, `voiceover`, `extracted`"},
        {"2", "invalid type: integer `2`, expected string or map"},
    });

    const Replaceable slot{2, SlotMedia::Any, std::nullopt};
    EXPECT_EQ(written_compact(slot), R"({"order":2,"accepts":"any"})");
    EXPECT_EQ(written_compact(Replaceable{1, SlotMedia::AudioOnly, "Song"}),
              R"({"order":1,"accepts":"audio_only","label":"Song"})");
    for (const char* text : {"{\"order\": 2}", "[2]", "{\"order\": 2, \"label\": null}", "[2, \"any\", null]"}) {
        EXPECT_EQ(read_ok<Replaceable>(text), slot) << text;
    }
    const Replaceable video{1, SlotMedia::VideoOnly, std::nullopt};
    for (const char* text : {"{\"order\": 1, \"accepts\": \"video_only\"}",
                             "{\"order\": 1, \"accepts\": {\"video_only\": null}}", "[1, \"video_only\"]"}) {
        EXPECT_EQ(read_ok<Replaceable>(text), video) << text;
    }
    expect_round_trip(Replaceable{7, SlotMedia::ImageOnly, "Cover"});
    const char* slot_kinds = "expected one of `any`, `video_only`, `image_only`, `audio_only`";
    expect_outcomes<Replaceable>({
        {"{\"accepts\": \"video_only\"}", "missing field `order`"},
        {"{\"order\": -1}", "invalid value: integer `-1`, expected u32"},
        {"{\"order\": 4294967296}", "invalid value: integer `4294967296`, expected u32"},
        {"{\"order\": 1.5}", "invalid type: floating point `1.5`, expected u32"},
        {"{\"order\": 1, \"accepts\": \"VideoOnly\"}", std::string("unknown variant `VideoOnly`, ") + slot_kinds},
        {"{\"order\": 1, \"accepts\": \"video-only\"}", std::string("unknown variant `video-only`, ") + slot_kinds},
        {"{\"order\": 1, \"accepts\": {\"video_only\": 1}}", "invalid type: integer `1`, expected unit"},
        {"{\"order\": 1, \"label\": 5}", "invalid type: integer `5`, expected a string"},
        {"[]", "invalid length 0, expected struct Replaceable with 3 elements"},
        {"[1, \"any\", null, 0]", "invalid length 4, expected fewer elements in array"},
        {"\"slot\"", "invalid type: string \"slot\", expected struct Replaceable"},
    });
}

}  // namespace
}  // namespace morvane::models
