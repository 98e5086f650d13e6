#include "morvane/models/persist/time_records.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "persist_test_support.hpp"

namespace morvane::models {
namespace {

using testing::compact;
using testing::expect_outcomes;
using testing::expect_round_trip;
using testing::read_ok;
using testing::written;
using testing::written_compact;

constexpr const char* kParamText = "data did not match any variant of untagged enum Param";

TEST(PersistTime, RationalTimesAndRangesReadBothForms) {
    expect_outcomes<Rational>({
        {"{\"num\": 24, \"den\": 1}", "read"},
        {"[24, 1]", "read"},
        {"{\"num\": 24, \"den\": 0}", "read"},
        {"[24]", "invalid length 1, expected struct Rational with 2 elements"},
        {"[24, 1, 0]", "invalid length 3, expected fewer elements in array"},
        {"{\"num\": 24}", "missing field `den`"},
        {"{\"den\": 1}", "missing field `num`"},
        {"\"24/1\"", "invalid type: string \"24/1\", expected struct Rational"},
        {"{\"num\": 24.0, \"den\": 1}", "invalid type: floating point `24.0`, expected i32"},
        {"{\"num\": 2147483648, \"den\": 1}", "invalid value: integer `2147483648`, expected i32"},
    });
    EXPECT_EQ(read_ok<Rational>("{\"den\": 1001, \"num\": 30000, \"extra\": [1]}"), (Rational{30000, 1001}));

    expect_outcomes<RationalTime>({
        {"{\"value\": -5, \"rate\": {\"num\": 24, \"den\": 1}}", "read"},
        {"[48, [24, 1]]", "read"},
        {"{\"value\": 1.5, \"rate\": [24, 1]}", "invalid type: floating point `1.5`, expected i64"},
        {"{\"value\": 9223372036854775808, \"rate\": [24, 1]}",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"{\"rate\": [24, 1]}", "missing field `value`"},
        {"{\"value\": 1}", "missing field `rate`"},
        {"[48]", "invalid length 1, expected struct RationalTime with 2 elements"},
        {"[48, [24, 1], 0]", "invalid length 3, expected fewer elements in array"},
        {"null", "invalid type: null, expected struct RationalTime"},
    });
    EXPECT_EQ(read_ok<RationalTime>("[48, [24, 1]]"), (RationalTime{48, Rational{24, 1}}));

    expect_outcomes<TimeRange>({
        {"[[0, [24, 1]], [48, [24, 1]]]", "read"},
        {"{\"start\": [0, [24, 1]]}", "missing field `duration`"},
        {"[[0, [24, 1]]]", "invalid length 1, expected struct TimeRange with 2 elements"},
        {"[[0, [24, 1]], [48, [24, 1]], 1]", "invalid length 3, expected fewer elements in array"},
        {"5", "invalid type: integer `5`, expected struct TimeRange"},
    });
    const TimeRange range = read_ok<TimeRange>("[[0, [24, 1]], [48, [24, 1]]]");
    EXPECT_EQ(range, (TimeRange{{0, {24, 1}}, {48, {24, 1}}}));
    expect_round_trip(range);
    EXPECT_EQ(written(RationalTime{48, {24, 1}}),
              "{\n  \"value\": 48,\n  \"rate\": {\n    \"num\": 24,\n    \"den\": 1\n  }\n}");
}

// Every conversion of a time divides by its rate, so a stored time whose rate has a field below
// 1 is refused instead of loading a value no operation can use.
TEST(PersistTime, TimesWithAnUnusableRateAreRefused) {
    expect_outcomes<RationalTime>({
        {"[5, [24, 0]]", "invalid value: Rational { num: 24, den: 0 }, expected a positive rate"},
        {"[5, [0, 1]]", "invalid value: Rational { num: 0, den: 1 }, expected a positive rate"},
        {"[5, [-24, 1]]", "invalid value: Rational { num: -24, den: 1 }, expected a positive rate"},
        {"[5, [24, -1]]", "invalid value: Rational { num: 24, den: -1 }, expected a positive rate"},
    });
    EXPECT_EQ(testing::read_outcome<TimeRange>("[[0, [24, 0]], [1, [24, 1]]]"),
              "invalid value: Rational { num: 24, den: 0 }, expected a positive rate");
    const auto speed = persist::read_positive_rational(testing::parsed("{\"num\": 1, \"den\": 0}"), "a positive speed");
    ASSERT_FALSE(speed.has_value());
    EXPECT_EQ(speed.error().message(), "invalid value: Rational { num: 1, den: 0 }, expected a positive speed");
    EXPECT_TRUE(persist::read_positive_rational(testing::parsed("[30000, 1001]"), "a positive speed").has_value());
}

TEST(PersistTime, ParamKindsReadTheirConstantForms) {
    expect_outcomes<ScalarParam>({
        {"2", "read"},
        {"1e3", "read"},
        {"-0.5", "read"},
        {"\"1.0\"", kParamText},
        {"true", kParamText},
        {"null", kParamText},
        {"[1]", kParamText},
        {"{}", kParamText},
        {"{\"x\": 1}", kParamText},
    });
    EXPECT_EQ(read_ok<ScalarParam>("2"), ScalarParam::constant(2.0f));
    EXPECT_EQ(read_ok<ScalarParam>("1e3"), ScalarParam::constant(1000.0f));

    expect_outcomes<Vec2Param>({
        {"[1, 2]", "read"},
        {"[1, 2, 3]", kParamText},
        {"[1]", kParamText},
        {"{\"x\": 1, \"y\": 2}", kParamText},
        {"[1, \"2\"]", kParamText},
        {"5", kParamText},
    });
    EXPECT_EQ(read_ok<Vec2Param>("[1, 2.5]"), Vec2Param::constant(Vec2{1.0f, 2.5f}));

    expect_outcomes<ColorParam>({
        {"[255, 128, 0, 255]", "read"},
        {"[255, 0, 0]", kParamText},
        {"[255, 0, 0, 256]", kParamText},
        {"[255.0, 0, 0, 255]", kParamText},
        {"[-1, 0, 0, 255]", kParamText},
        {"[255, 0, 0, 255, 0]", kParamText},
    });
    const ColorParam orange = read_ok<ColorParam>("[255, 128, 0, 255]");
    EXPECT_EQ(orange, ColorParam::constant(Rgba{255, 128, 0, 255}));
    EXPECT_EQ(written_compact(orange), "[255,128,0,255]");
}

TEST(PersistTime, KeyframedParamsReadEveryKeyframeAndEasingForm) {
    const ScalarParam two =
        read_ok<ScalarParam>(R"({"kf": [{"t": 0, "v": 1}, {"t": 24, "v": 2, "e": "ease_in"}], "note": "x"})");
    EXPECT_EQ(two, ScalarParam::keyframed({{0, 1.0f, Easing::linear()}, {24, 2.0f, Easing::ease_in()}}));
    EXPECT_EQ(written_compact(two), R"({"kf":[{"t":0,"v":1.0},{"t":24,"v":2.0,"e":"ease_in"}]})");

    EXPECT_EQ(read_ok<ScalarParam>("{\"kf\": [[12, 0.5]]}"), ScalarParam::keyframed({{12, 0.5f, Easing::linear()}}));
    EXPECT_EQ(read_ok<ScalarParam>("{\"kf\": [[12, 0.5, {\"ease_out\": null}]]}"),
              ScalarParam::keyframed({{12, 0.5f, Easing::ease_out()}}));
    EXPECT_EQ(read_ok<ScalarParam>("{\"kf\": [{\"t\": 0, \"v\": 1, \"e\": {\"linear\": null}}]}"),
              ScalarParam::keyframed({{0, 1.0f, Easing::linear()}}));
    EXPECT_EQ(read_ok<ScalarParam>("{\"kf\": [{\"t\": 0, \"v\": 1, \"e\": \"ease_in_out\"}]}"),
              ScalarParam::keyframed({{0, 1.0f, Easing::ease_in_out()}}));

    const ScalarParam bezier =
        read_ok<ScalarParam>(R"({"kf": [{"t": 0, "v": 1, "e": {"bezier": [[0.42, 0, 0.58, 1]]}}]})");
    EXPECT_EQ(bezier, ScalarParam::keyframed({{0, 1.0f, Easing::bezier(0.42f, 0.0f, 0.58f, 1.0f)}}));
    EXPECT_EQ(written_compact(bezier), R"({"kf":[{"t":0,"v":1.0,"e":{"bezier":{"points":[0.42,0.0,0.58,1.0]}}}]})");
    EXPECT_EQ(read_ok<ScalarParam>(R"({"kf": [{"t": 0, "v": 1, "e": {"bezier": {"points": [0, 0, 1, 1], "x": 0}}}]})"),
              ScalarParam::keyframed({{0, 1.0f, Easing::bezier(0.0f, 0.0f, 1.0f, 1.0f)}}));

    const Vec2Param moving = read_ok<Vec2Param>(R"({"kf": [[0, [0, 0]], [10, [5, -5], "ease_out"]]})");
    EXPECT_EQ(moving, Vec2Param::keyframed({{0, Vec2{0, 0}, Easing::linear()}, {10, Vec2{5, -5}, Easing::ease_out()}}));
    expect_round_trip(moving);
    expect_round_trip(ColorParam::keyframed({{-3, Rgba{1, 2, 3, 4}, Easing::bezier(0.1f, 0.2f, 0.3f, 0.4f)}}));

    expect_outcomes<ScalarParam>({
        {"{\"kf\": [[12]]}", kParamText},
        {"{\"kf\": [[12, 0.5, \"linear\", 1]]}", kParamText},
        {"{\"kf\": [{\"t\": 12.0, \"v\": 1}]}", kParamText},
        {"{\"kf\": [{\"v\": 1}]}", kParamText},
        {"{\"kf\": [{\"t\": 1}]}", kParamText},
        {"{\"kf\": [{\"t\": 1, \"v\": 1, \"e\": {\"linear\": 1}}]}", kParamText},
        {"{\"kf\": [{\"t\": 1, \"v\": 1, \"e\": null}]}", kParamText},
        {"{\"kf\": [{\"t\": 1, \"v\": 1, \"e\": \"bezier\"}]}", kParamText},
        {"{\"kf\": [{\"t\": 1, \"v\": 1, \"e\": {\"bezier\": {}}}]}", kParamText},
        {"{\"kf\": [{\"t\": 1, \"v\": 1, \"e\": {\"bezier\": [[0, 0, 1]]}}]}", kParamText},
        {"{\"kf\": [{\"t\": 1, \"v\": 1, \"e\": {\"ease_in\": null, \"ease_out\": null}}]}", kParamText},
        {"{\"kf\": [{\"t\": 1, \"v\": 1, \"e\": \"Linear\"}]}", kParamText},
        {"{\"kf\": [{\"t\": 1, \"v\": [1, 2]}]}", kParamText},
        {"{\"kf\": 5}", kParamText},
        {"{\"kf\": {}}", kParamText},
        {"[{\"t\": 0, \"v\": 1}]", kParamText},
    });
}

// The model evaluates keyframes by binary search over a non-empty ascending list; a stored list
// that breaks this is refused when the document is read, never at playback.
TEST(PersistTime, KeyframeListsTheModelCannotEvaluateAreRefused) {
    expect_outcomes<ScalarParam>({
        {"{\"kf\": []}", "keyframed param with no keyframes"},
        {"{\"kf\": [[10, 1], [5, 2]]}", "keyframes must be strictly sorted by tick"},
        {"{\"kf\": [[10, 1], [10, 2]]}", "keyframes must be strictly sorted by tick"},
        {"{\"kf\": [[-10, 1], [10, 2]]}", "read"},
    });
    expect_outcomes<Vec2Param>({{"{\"kf\": []}", "keyframed param with no keyframes"}});
    expect_outcomes<ColorParam>(
        {{"{\"kf\": [[1, [0, 0, 0, 0]], [0, [0, 0, 0, 0]]]}", "keyframes must be strictly sorted by tick"}});
}

// A number beyond the float range would read as an infinity, be written back as null and make
// the next save unloadable: it is refused with a text that says so.
TEST(PersistTime, NumbersBeyondTheFloatRangeAreRefused) {
    const char* too_big = "invalid value: floating point `1e+39`, expected a finite f32";
    expect_outcomes<ScalarParam>({
        {"1e39", too_big},
        {"-1e39", "invalid value: floating point `-1e+39`, expected a finite f32"},
        {"3.4028235e38", "read"},
        {"{\"kf\": [[0, 1e39]]}", too_big},
        {"{\"kf\": [[0, 1, {\"bezier\": [[0, 1e39, 1, 1]]}]]}", too_big},
    });
    expect_outcomes<Vec2Param>({{"[0, 1e39]", too_big}});
    EXPECT_EQ(read_ok<ScalarParam>("1e-50"), ScalarParam::constant(0.0f));
}

TEST(PersistTime, ParamsWriteTheirFloatsInShortestForm) {
    EXPECT_EQ(written(ScalarParam::constant(0.8f)), "0.8");
    EXPECT_EQ(written(ScalarParam::constant(90.0f)), "90.0");
    EXPECT_EQ(written(ScalarParam::constant(-0.0f)), "-0.0");
    EXPECT_EQ(written(ScalarParam::constant(1e13f)), "1e+13");
    EXPECT_EQ(written(ScalarParam::constant(1.5e-7f)), "1.5e-7");
    EXPECT_EQ(written(ScalarParam::constant(std::numeric_limits<float>::infinity())), "null");
    EXPECT_EQ(written(Vec2Param::constant(Vec2{0.5f, 1.0f / 3.0f})), "[\n  0.5,\n  0.33333334\n]");
    EXPECT_EQ(written(ScalarParam::keyframed({{0, 1.0f, Easing::linear()}})),
              "{\n  \"kf\": [\n    {\n      \"t\": 0,\n      \"v\": 1.0\n    }\n  ]\n}");
}

TEST(PersistTime, TransformMembersDefaultWhenMissing) {
    const AnimatedTransform defaults;
    EXPECT_EQ(read_ok<AnimatedTransform>("{}"), defaults);
    EXPECT_EQ(read_ok<AnimatedTransform>("[]"), defaults);
    EXPECT_EQ(written_compact(defaults), R"({"position":[0.0,0.0],"scale":1.0,"rotation":0.0,"opacity":1.0})");

    AnimatedTransform moved = defaults;
    moved.position = Vec2Param::constant(Vec2{10, 20});
    EXPECT_EQ(read_ok<AnimatedTransform>("[[10, 20]]"), moved);
    EXPECT_EQ(read_ok<AnimatedTransform>("{\"position\": [10, 20], \"Scale\": \"x\"}"), moved);

    expect_outcomes<AnimatedTransform>({
        {"[[0, 0], [0.5, 0.5], 1, 0, 1, 1]", "invalid length 6, expected fewer elements in array"},
        {"{\"scale\": null}", kParamText},
        {"{\"position\": [1]}", kParamText},
        {"\"x\"", "invalid type: string \"x\", expected struct AnimatedTransform"},
        {"{\"opacity\": \"1\", \"anchor_point\": [1]}", kParamText},
    });

    AnimatedTransform off_centre = defaults;
    off_centre.anchor_point = Vec2Param::constant(Vec2{0.5f, 0.5000001f});
    EXPECT_NE(compact(written(off_centre)).find("\"anchor_point\":[0.5,0.5000001]"), std::string::npos);
    AnimatedTransform keyframed_centre = defaults;
    keyframed_centre.anchor_point = Vec2Param::keyframed({{0, Vec2{0.5f, 0.5f}, Easing::linear()}});
    EXPECT_NE(compact(written(keyframed_centre)).find("\"anchor_point\":{\"kf\":"), std::string::npos);
    expect_round_trip(off_centre);
    expect_round_trip(keyframed_centre);

    AnimatedTransform all;
    all.position = Vec2Param::keyframed({{0, Vec2{1, 2}, Easing::ease_in()}, {5, Vec2{3, 4}, Easing::linear()}});
    all.scale = ScalarParam::constant(2.5f);
    all.rotation = ScalarParam::keyframed({{0, 0.0f, Easing::bezier(0.25f, 0.1f, 0.25f, 1.0f)}, {9, 90.0f, {}}});
    all.opacity = ScalarParam::constant(0.0f);
    expect_round_trip(all);
}

}  // namespace
}  // namespace morvane::models
