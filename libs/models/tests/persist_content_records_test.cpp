#include "morvane/models/persist/content_records.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "persist_test_support.hpp"
#include "morvane/core/testing/id_counter_reset.hpp"

namespace morvane::models {
namespace {

using testing::expect_outcomes;
using testing::expect_round_trip;
using testing::read_ok;
using testing::written_compact;

constexpr const char* kParamText = "data did not match any variant of untagged enum Param";
constexpr const char* kAllGenerators =
    "expected one of `Text`, `SolidColor`, `Shape`, `Sticker`, `Lottie`, `Effect`, `Filter`, `Adjustment`";
constexpr const char* kAllShapes =
    "expected one of `Rectangle`, `Ellipse`, `Polygon`, `Star`, `Line`, `Arrow`, `Heart`, `Path`";

std::string unknown(const char* name, const char* list) {
    return std::string("unknown variant `") + name + "`, " + list;
}

ClipSource generated(Generator generator) { return ClipSource{std::move(generator)}; }

TEST(PersistContent, LayerAndStickerContentsReadBareOrTagged) {
    for (const char* name : {"Effect", "Filter", "Adjustment"}) {
        const std::string bare = std::string("{\"Generated\": \"") + name + "\"}";
        const std::string tagged = std::string("{\"Generated\": {\"") + name + "\": null}}";
        const ClipSource from_bare = read_ok<ClipSource>(bare);
        EXPECT_EQ(from_bare, read_ok<ClipSource>(tagged)) << name;
        EXPECT_EQ(written_compact(from_bare), std::string("{\"Generated\":\"") + name + "\"}");
    }
    EXPECT_EQ(read_ok<ClipSource>("{\"Generated\": \"Filter\"}"), generated(Generator{Generator::Filter{}}));

    const ClipSource sticker = read_ok<ClipSource>("{\"Generated\": \"Sticker\"}");
    EXPECT_EQ(sticker, generated(Generator{Generator::Sticker{""}}));
    EXPECT_EQ(written_compact(sticker), R"({"Generated":{"Sticker":{"asset":""}}})");
    EXPECT_EQ(read_ok<Generator>("{\"Sticker\": {}}"), Generator{Generator::Sticker{""}});
    EXPECT_EQ(read_ok<Generator>("{\"Sticker\": {\"asset\": \"Heart\"}}"), Generator{Generator::Sticker{"Heart"}});
}

TEST(PersistContent, GeneratorFailuresHaveTheirOwnTexts) {
    expect_outcomes<Generator>({
        {"\"Text\"", unknown("Text", kAllGenerators)},
        {"\"Shape\"", unknown("Shape", kAllGenerators)},
        {"\"effect\"", unknown("effect", kAllGenerators)},
        {"{\"Glow\": null}", unknown("Glow", kAllGenerators)},
        {"{}", "invalid type: map, expected enum"},
        {"{\"Effect\": null, \"Filter\": null}", "invalid length 2, expected fewer elements in map"},
        {"{\"Effect\": {}}", "invalid type: map, expected unit"},
        {"{\"Effect\": 1}", "invalid type: integer `1`, expected unit"},
        {"{\"Shape\": []}", "invalid type: sequence, expected struct variant Tagged::Shape"},
        {"{\"Text\": \"hi\"}", "invalid type: string \"hi\", expected struct variant Tagged::Text"},
        {"{\"SolidColor\": null}", "invalid type: null, expected struct variant Tagged::SolidColor"},
        {"{\"Sticker\": 5}", "invalid type: integer `5`, expected struct variant Tagged::Sticker"},
        {"{\"Lottie\": [1]}", "invalid type: sequence, expected struct variant Tagged::Lottie"},
        {"null", "invalid type: null, expected a Generator variant (bare string or single-key map)"},
        {"5", "invalid type: integer `5`, expected a Generator variant (bare string or single-key map)"},
        {"[\"Effect\"]", "invalid type: sequence, expected a Generator variant (bare string or single-key map)"},
        {"{\"Text\": {}}", "missing field `content`"},
        {"{\"Text\": {\"content\": null}}", "invalid type: null, expected a string"},
        {"{\"SolidColor\": {}}", "missing field `rgba`"},
        {"{\"SolidColor\": {\"rgba\": [1, 2, 3]}}", "invalid length 3, expected an array of length 4"},
        {"{\"Shape\": {}}", "missing field `shape`"},
        {"{\"Sticker\": {\"asset\": null}}", "invalid type: null, expected a string"},
        {"{\"Lottie\": {\"path\": \"a.json\", \"width\": 10}}", "missing field `height`"},
        {"{\"Lottie\": {\"path\": \"a.json\", \"width\": 1.5, \"height\": 1}}",
         "invalid type: floating point `1.5`, expected u32"},
        {"{\"Lottie\": {\"width\": 1, \"height\": 1}}", "missing field `path`"},
        // the first key in byte order names the alternative
        {"{\"Text\": {\"content\": \"a\"}, \"Effect\": 5}", "invalid type: integer `5`, expected unit"},
        {"{\"Adjustment\": null, \"Text\": {\"content\": \"a\"}}", "invalid length 2, expected fewer elements in map"},
    });
}

TEST(PersistContent, MediaRangesRaiseTheMediaCounter) {
    expect_outcomes<ClipSource>({
        {"\"Media\"", "invalid type: unit variant, expected struct variant"},
        {"\"Generated\"", "invalid type: unit variant, expected newtype variant"},
        {"\"Other\"", "unknown variant `Other`, expected `Media` or `Generated`"},
        {"{\"Media\": {}, \"Generated\": \"Effect\"}", "invalid value: map, expected map with a single key"},
        {"{}", "invalid value: map, expected map with a single key"},
        {"{\"Media\": [1, [[0, [24, 1]], [1, [24, 1]]]]}", "invalid type: sequence, expected struct variant"},
        {"{\"Media\": {\"source\": [[0, [24, 1]], [1, [24, 1]]]}}", "missing field `media`"},
        {"{\"Media\": {\"media\": 1}}", "missing field `source`"},
        {"{\"Media\": {\"media\": \"7\", \"source\": 1}}", "invalid type: string \"7\", expected u64"},
        {"{\"Media\": {\"media\": -1, \"source\": 1}}", "invalid value: integer `-1`, expected u64"},
        {"[\"Media\"]", "invalid type: sequence, expected string or map"},
        {"{\"Generated\": null}", "invalid type: null, expected a Generator variant (bare string or single-key map)"},
    });

    auto& counter = id_counter(IdCounterKind::Media);
    core::testing::reset_counter(counter, 1);
    const ClipSource media =
        read_ok<ClipSource>("{\"Media\": {\"media\": 41, \"source\": [[0, [24, 1]], [48, [24, 1]]], \"x\": 1}}");
    EXPECT_EQ(media, (ClipSource{ClipSource::Media{MediaId{41}, TimeRange{{0, {24, 1}}, {48, {24, 1}}}}}));
    EXPECT_EQ(counter.peek(), 42u);
    EXPECT_EQ(
        written_compact(media),
        R"({"Media":{"media":41,"source":{"start":{"value":0,"rate":{"num":24,"den":1}},"duration":{"value":48,"rate":{"num":24,"den":1}}}}})");

    // The raise happens as the id is read and stays when the rest of the value fails.
    core::testing::reset_counter(counter, 1);
    EXPECT_EQ(testing::read_outcome<ClipSource>("{\"Media\": {\"media\": 900, \"source\": \"bad\"}}"),
              "invalid type: string \"bad\", expected struct TimeRange");
    EXPECT_EQ(counter.peek(), 901u);
    EXPECT_EQ(testing::read_outcome<ClipSource>("{\"Media\": {\"media\": 18446744073709551615, \"source\": 1}}"),
              "invalid type: integer `1`, expected struct TimeRange");
    EXPECT_EQ(counter.peek(), std::numeric_limits<std::uint64_t>::max());
    core::testing::reset_counter(counter, 1);
}

TEST(PersistContent, ShapesLeaveOutAZeroCornerAndAMissingStroke) {
    const Generator ellipse = read_ok<Generator>("{\"Shape\": {\"shape\": \"Ellipse\"}}");
    Generator::Shape expected{ShapeKind{ShapeKind::Ellipse{}}};
    EXPECT_EQ(ellipse, Generator{expected});
    EXPECT_EQ(written_compact(ellipse),
              R"({"Shape":{"shape":"Ellipse","rgba":[255,255,255,255],"width":960.0,"height":540.0}})");

    Generator::Shape rounded = expected;
    rounded.corner_radius = ScalarParam::constant(-0.0f);
    EXPECT_EQ(written_compact(Generator{rounded}),
              R"({"Shape":{"shape":"Ellipse","rgba":[255,255,255,255],"width":960.0,"height":540.0}})");
    rounded.corner_radius = ScalarParam::constant(4.0f);
    EXPECT_NE(written_compact(Generator{rounded}).find(R"("corner_radius":4.0)"), std::string::npos);
    rounded.corner_radius = ScalarParam::keyframed({{0, 0.0f, Easing::linear()}});
    EXPECT_NE(written_compact(Generator{rounded}).find(R"("corner_radius":{"kf":)"), std::string::npos);

    EXPECT_EQ(read_ok<Generator>("{\"Shape\": {\"shape\": \"Rectangle\", \"stroke\": null}}"),
              Generator{Generator::Shape{ShapeKind{ShapeKind::Rectangle{}}}});
    expect_outcomes<Generator>({
        {"{\"Shape\": {\"shape\": \"Line\", \"stroke\": {\"rgba\": [0, 0, 0, 255]}}}", "missing field `width`"},
        {"{\"Shape\": {\"shape\": \"Line\", \"width\": \"wide\"}}", kParamText},
        {"{\"Shape\": {\"shape\": \"Line\", \"rgba\": [0, 0, 0]}}", kParamText},
    });

    Generator::Shape full{ShapeKind{ShapeKind::Star{6, ScalarParam::keyframed({{0, 0.3f, {}}, {5, 0.6f, {}}})}}};
    full.rgba = ColorParam::keyframed({{0, Rgba{1, 2, 3, 4}, Easing::ease_out()}});
    full.width = ScalarParam::constant(100.0f);
    full.height = ScalarParam::constant(50.5f);
    full.corner_radius = ScalarParam::constant(8.0f);
    full.stroke = ShapeStroke{ColorParam::constant(Rgba{0, 0, 0, 255}), ScalarParam::constant(2.0f)};
    expect_round_trip(generated(Generator{full}));
}

TEST(PersistContent, ShapeKindsReadTheirEnumerationForms) {
    EXPECT_EQ(read_ok<ShapeKind>("{\"Rectangle\": null}"), ShapeKind{ShapeKind::Rectangle{}});
    EXPECT_EQ(read_ok<ShapeKind>("{\"Polygon\": {\"sides\": 6}}"), ShapeKind{ShapeKind::Polygon{6}});
    const ShapeKind star = read_ok<ShapeKind>("{\"Star\": {\"points\": 5}}");
    EXPECT_EQ(star, (ShapeKind{ShapeKind::Star{5, ScalarParam::constant(0.5f)}}));
    EXPECT_EQ(written_compact(star), R"({"Star":{"points":5,"inner_ratio":0.5}})");
    EXPECT_EQ(written_compact(ShapeKind{ShapeKind::Polygon{6}}), R"({"Polygon":{"sides":6}})");
    EXPECT_EQ(written_compact(ShapeKind{ShapeKind::Heart{}}), R"("Heart")");
    EXPECT_EQ(read_ok<ShapeKind>("{\"Path\": [[], false]}"), (ShapeKind{ShapePath{{}, false}}));

    expect_outcomes<ShapeKind>({
        {"\"Polygon\"", "invalid type: unit variant, expected struct variant"},
        {"\"Star\"", "invalid type: unit variant, expected struct variant"},
        {"\"Path\"", "invalid type: unit variant, expected newtype variant"},
        {"\"rectangle\"", unknown("rectangle", kAllShapes)},
        {"{\"Rectangle\": 1}", "invalid type: integer `1`, expected unit"},
        {"{\"Polygon\": [6]}", "invalid type: sequence, expected struct variant"},
        {"{\"Polygon\": {}}", "missing field `sides`"},
        {"{\"Polygon\": {\"sides\": -3}}", "invalid value: integer `-3`, expected u32"},
        {"{\"Star\": {\"inner_ratio\": 0.5}}", "missing field `points`"},
        {"{\"Star\": {\"points\": 5, \"inner_ratio\": null}}", kParamText},
        {"{\"Path\": {\"points\": []}}", "missing field `closed`"},
        {"{\"Path\": 5}", "invalid type: integer `5`, expected struct ShapePath"},
        {"{\"Rectangle\": null, \"Ellipse\": null}", "invalid value: map, expected map with a single key"},
        {"7", "invalid type: integer `7`, expected string or map"},
    });

    const ShapePath path{{ShapePathPoint{{0, 0}, {1, 1}, {2, 2}}, ShapePathPoint{{10, 0}, {10, 0}, {10, 5.5f}}}, true};
    const ShapeKind from_arrays =
        read_ok<ShapeKind>("{\"Path\": [[[[0, 0], [1, 1], [2, 2]], [[10, 0], [10, 0], [10, 5.5]]], true]}");
    EXPECT_EQ(from_arrays, ShapeKind{path});
    EXPECT_EQ(written_compact(from_arrays),
              R"({"Path":{"points":[{"anchor":[0.0,0.0],"handle_in":[1.0,1.0],"handle_out":[2.0,2.0]},)"
              R"({"anchor":[10.0,0.0],"handle_in":[10.0,0.0],"handle_out":[10.0,5.5]}],"closed":true}})");
    expect_round_trip(ShapeKind{path});
}

TEST(PersistContent, PathsPointsAndStrokesReadAsRecords) {
    expect_outcomes<ShapePathPoint>({
        {"[[0, 0], [1, 1], [2, 2]]", "read"},
        {"[[0, 0], [1, 1]]", "invalid length 2, expected struct ShapePathPoint with 3 elements"},
        {"[[0, 0], [1, 1], [2, 2], [3, 3]]", "invalid length 4, expected fewer elements in array"},
        {"{\"anchor\": [1, 2, 3], \"handle_in\": [0, 0], \"handle_out\": [0, 0]}",
         "invalid length 3, expected fewer elements in array"},
        {"{\"anchor\": [1], \"handle_in\": [0, 0], \"handle_out\": [0, 0]}",
         "invalid length 1, expected an array of length 2"},
        {"{\"anchor\": [\"1\", 2], \"handle_in\": [0, 0], \"handle_out\": [0, 0]}",
         "invalid type: string \"1\", expected f32"},
        {"{\"anchor\": {}, \"handle_in\": [0, 0], \"handle_out\": [0, 0]}",
         "invalid type: map, expected an array of length 2"},
        {"{\"anchor\": [0, 0], \"handle_out\": [0, 0]}", "missing field `handle_in`"},
        {"\"p\"", "invalid type: string \"p\", expected struct ShapePathPoint"},
    });
    expect_outcomes<ShapePath>({
        {"{\"points\": {}, \"closed\": true}", "invalid type: map, expected a sequence"},
        {"{\"points\": [], \"closed\": 1}", "invalid type: integer `1`, expected a boolean"},
        {"{\"closed\": true}", "missing field `points`"},
        {"[[]]", "invalid length 1, expected struct ShapePath with 2 elements"},
        {"[[], true, 1]", "invalid length 3, expected fewer elements in array"},
        {"true", "invalid type: boolean `true`, expected struct ShapePath"},
    });
    expect_outcomes<ShapeStroke>({
        {"[[0, 0, 0, 255], 2]", "read"},
        {"{\"width\": 2}", "missing field `rgba`"},
        {"{\"rgba\": [0, 0, 0, 255], \"width\": \"2\"}", kParamText},
        {"[[0, 0, 0, 255]]", "invalid length 1, expected struct ShapeStroke with 2 elements"},
        {"[[0, 0, 0, 255], 2, 3]", "invalid length 3, expected fewer elements in array"},
        {"null", "invalid type: null, expected struct ShapeStroke"},
    });
}

TEST(PersistContent, TextAndOtherContentsRoundTrip) {
    const Generator text = read_ok<Generator>("{\"Text\": {\"content\": \"Hello\"}}");
    EXPECT_EQ(text, (Generator{Generator::Text{"Hello", TextStyle{}}}));
    expect_round_trip(
        generated(Generator{Generator::Text{"Line \"one\"\nLine two é", TextStyle{.font = "Inter", .bold = true}}}));
    expect_round_trip(generated(Generator{Generator::SolidColor{Rgba{10, 20, 30, 255}}}));
    expect_round_trip(generated(Generator{Generator::Lottie{"/stickers/wave.json", 512, 256}}));
    expect_round_trip(generated(Generator{Generator::Sticker{"heart"}}));
    expect_round_trip(generated(Generator{Generator::Adjustment{}}));
    EXPECT_EQ(written_compact(Generator{Generator::SolidColor{Rgba{1, 2, 3, 4}}}),
              R"({"SolidColor":{"rgba":[1,2,3,4]}})");
    EXPECT_EQ(written_compact(Generator{Generator::Lottie{"a.json", 1, 2}}),
              R"({"Lottie":{"path":"a.json","width":1,"height":2}})");
}

}  // namespace
}  // namespace morvane::models
