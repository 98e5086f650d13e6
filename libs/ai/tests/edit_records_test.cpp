// The keyframe, effect, transition, marker and canvas records, and the value choice of the
// keyframe records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "morvane/ai/effect_records.hpp"
#include "morvane/ai/keyframe_records.hpp"
#include "morvane/ai/marker_records.hpp"
#include "wire_test_support.hpp"

namespace {

namespace ai = morvane::ai;
namespace models = morvane::models;
using ai::testing::Case;
using ai::testing::doc;
using ai::testing::read_error;
using ai::testing::record_ok;
using P = ai::WireClipParam;
constexpr auto none = std::nullopt;

TEST(EditRecords, ObjectAndArrayFormsGiveTheSameRecord) {
    for (const char* text : {R"({"clip": 12, "param": "opacity", "at": 2.5})", R"([12, "opacity", 2.5])"}) {
        EXPECT_EQ(record_ok<ai::RemoveParamKeyframe>(text), (ai::RemoveParamKeyframe{12, P::Opacity, 2.5})) << text;
    }
    EXPECT_EQ(record_ok<ai::SetParamKeyframe>(R"({"clip": 1, "param": "scale", "at": 0, "easing": null})"),
              (ai::SetParamKeyframe{1, P::Scale, 0.0, none, none, none}));
    EXPECT_EQ(record_ok<ai::SetParamKeyframe>(R"([1, "position", 2, null, [1, -1], "ease_in_out"])"),
              (ai::SetParamKeyframe{1, P::Position, 2.0, none, ai::WirePoint{1.0, -1.0}, ai::WireEasing::EaseInOut}));
    EXPECT_EQ(record_ok<ai::SetParamConstant>(R"([7, "scale"])"), (ai::SetParamConstant{7, P::Scale, none, none}));
    EXPECT_EQ(record_ok<ai::SetParamConstant>(R"({"clip": 4, "param": "position", "value": 2})"),
              (ai::SetParamConstant{4, P::Position, 2.0, none}));
    EXPECT_EQ(record_ok<ai::SetCanvas>("{}"), (ai::SetCanvas{none, none}));
    EXPECT_EQ(record_ok<ai::SetCanvas>("[]"), (ai::SetCanvas{none, none}));
    EXPECT_EQ(record_ok<ai::SetCanvas>(R"([null, [10, 20, 30]])"), (ai::SetCanvas{none, ai::WireRgb{10, 20, 30}}));
    EXPECT_EQ(record_ok<ai::SetCanvas>(R"({"aspect": "9:16"})"),
              (ai::SetCanvas{ai::WireCanvasAspect::Ratio9x16, none}));
    EXPECT_EQ(record_ok<ai::SetMarker>("[3]"), (ai::SetMarker{3, none, none, none}));
    EXPECT_EQ(record_ok<ai::SetMarker>(R"({"marker": 3, "name": ""})"), (ai::SetMarker{3, none, "", none}));
    EXPECT_EQ(record_ok<ai::SetMarker>(R"({"marker": 3, "name": null, "color": null})"),
              (ai::SetMarker{3, none, none, none}));
    EXPECT_EQ(record_ok<ai::AddMarker>(R"({"at": -1})"), (ai::AddMarker{-1.0, none, none}));
    EXPECT_EQ(record_ok<ai::AddMarker>(R"([2, "Drop", "pink"])"),
              (ai::AddMarker{2.0, "Drop", ai::WireMarkerColor::Pink}));
    EXPECT_EQ(record_ok<ai::MoveEffect>(R"({"clip": 5, "from_index": 1, "to_index": 1})"), (ai::MoveEffect{5, 1, 1}));
    EXPECT_EQ(record_ok<ai::SetTransition>(R"({"clip": 5, "seconds": 0})"), (ai::SetTransition{5, 0.0}));
    EXPECT_EQ(record_ok<ai::AddEffect>(R"({"clip": 5, "effect": "vignette", "strength": 0.5})"),
              (ai::AddEffect{5, "vignette"}));
    EXPECT_EQ(record_ok<ai::SetEffectParam>(R"([5, 4294967295, "radius", 3])"),
              (ai::SetEffectParam{5, 4294967295u, "radius", 3.0}));
}

TEST(EditRecords, BadValuesFailWithTheReadersText) {
    const std::vector<Case> keyframes = {
        {R"({"clip": 1, "param": "scale", "at": 0, "easing": "bezier"})",
         "unknown variant `bezier`, expected one of `linear`, `ease_in`, `ease_out`, `ease_in_out`"},
        {R"({"clip": 1, "param": "anchor", "at": 0})",
         "unknown variant `anchor`, expected one of `position`, `scale`, `rotation`, `opacity`, `volume`"},
        {R"({"clip": 1, "param": "position", "at": 0, "position": {"x": 0.1, "y": 0.2}})",
         "invalid type: map, expected an array of length 2"},
        {R"({"clip": 1, "param": "position", "at": 0, "position": [0.1]})",
         "invalid length 1, expected an array of length 2"},
        {R"({"clip": 1, "param": "position", "at": 0, "position": [0.1, 0.2, 0.3]})",
         "invalid length 3, expected fewer elements in array"},
        {R"({"clip": 12.0, "param": "scale", "at": 0})", "invalid type: floating point `12.0`, expected u64"},
        {R"({"clip": "12", "param": "scale", "at": 0})", "invalid type: string \"12\", expected u64"},
        {R"({"clip": null, "param": "scale", "at": 0})", "invalid type: null, expected u64"},
        {R"({"clip": -1, "param": "scale", "at": 0})", "invalid value: integer `-1`, expected u64"},
        {R"([12])", "invalid length 1, expected struct SetParamKeyframe with 6 elements"},
    };
    for (const auto& c : keyframes) EXPECT_EQ(read_error<ai::SetParamKeyframe>(c.text), c.outcome) << c.text;
    EXPECT_EQ(read_error<ai::RemoveParamKeyframe>(R"([12, "opacity"])"),
              "invalid length 2, expected struct RemoveParamKeyframe with 3 elements");
    EXPECT_EQ(read_error<ai::RemoveParamKeyframe>(R"({"param": "bogus", "at": true, "clip": 1})"),
              "invalid type: boolean `true`, expected f64");
    EXPECT_EQ(read_error<ai::RemoveParamKeyframe>(R"({"Clip": 1, "param": "scale", "at": 0})"), "missing field `clip`");

    const std::vector<Case> effects = {
        {R"({"clip": 1, "index": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"clip": 1, "index": -1})", "invalid value: integer `-1`, expected u32"},
        {R"({"clip": 1, "index": 1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"([1])", "invalid length 1, expected struct RemoveEffect with 2 elements"},
    };
    for (const auto& c : effects) EXPECT_EQ(read_error<ai::RemoveEffect>(c.text), c.outcome) << c.text;

    const std::vector<Case> canvas = {
        {R"({"background": [0, 0, 256]})", "invalid value: integer `256`, expected u8"},
        {R"({"background": [0, 0, 0, 255]})", "invalid length 4, expected fewer elements in array"},
        {R"({"background": [0, 0]})", "invalid length 2, expected an array of length 3"},
        {R"({"aspect": "4:3"})", "unknown variant `4:3`, expected one of `auto`, `16:9`, `9:16`, `1:1`, `4:5`, `21:9`"},
        {R"([null, null, null])", "invalid length 3, expected fewer elements in array"},
        {R"(null)", "invalid type: null, expected struct SetCanvas"},
    };
    for (const auto& c : canvas) EXPECT_EQ(read_error<ai::SetCanvas>(c.text), c.outcome) << c.text;
    EXPECT_EQ(read_error<ai::SetMarker>(R"({"marker": 3, "color": "black"})"),
              "unknown variant `black`, expected one of `teal`, `blue`, `purple`, `pink`, `red`, `orange`, `yellow`, "
              "`green`");
}

TEST(EditRecords, EveryRecordNamesItselfInItsArrayFormTexts) {
    const std::vector<Case> too_short = {
        {read_error<ai::AddEffect>("[1]"), "invalid length 1, expected struct AddEffect with 2 elements"},
        {read_error<ai::RemoveEffect>("[1]"), "invalid length 1, expected struct RemoveEffect with 2 elements"},
        {read_error<ai::MoveEffect>("[1, 0]"), "invalid length 2, expected struct MoveEffect with 3 elements"},
        {read_error<ai::SetEffectParam>(R"([1, 0, "radius"])"),
         "invalid length 3, expected struct SetEffectParam with 4 elements"},
        {read_error<ai::AddTransition>("[1]"), "invalid length 1, expected struct AddTransition with 2 elements"},
        {read_error<ai::RemoveTransition>("[]"), "invalid length 0, expected struct RemoveTransition with 1 element"},
        {read_error<ai::SetTransition>("[1]"), "invalid length 1, expected struct SetTransition with 2 elements"},
        {read_error<ai::SetParamKeyframe>(R"([1, "scale"])"),
         "invalid length 2, expected struct SetParamKeyframe with 6 elements"},
        {read_error<ai::SetParamConstant>("[1]"), "invalid length 1, expected struct SetParamConstant with 4 elements"},
        {read_error<ai::AddMarker>("[]"), "invalid length 0, expected struct AddMarker with 3 elements"},
        {read_error<ai::RemoveMarker>("[]"), "invalid length 0, expected struct RemoveMarker with 1 element"},
        {read_error<ai::SetMarker>("[]"), "invalid length 0, expected struct SetMarker with 4 elements"},
        {read_error<ai::SetTransition>("\"x\""), "invalid type: string \"x\", expected struct SetTransition"},
        {read_error<ai::AddMarker>("1"), "invalid type: integer `1`, expected struct AddMarker"},
    };
    for (const auto& c : too_short) EXPECT_EQ(c.text, c.outcome);
}

TEST(EditRecords, TheParameterDecidesWhichArgumentCounts) {
    const auto point = [](float x, float y) { return models::ParamValue(models::Vec2{x, y}); };
    EXPECT_EQ(ai::param_value(P::Position, 2.0, ai::WirePoint{0.25, -0.5}), point(0.25f, -0.5f));
    EXPECT_EQ(ai::param_value(P::Scale, 1.5, ai::WirePoint{9, 9}), models::ParamValue(1.5f));
    EXPECT_EQ(ai::param_value(P::Opacity, 0.1, none), models::ParamValue(0.1f));
    EXPECT_EQ(ai::param_value(P::Position, 2.0, none).error(),
              "param 'position' needs the 'position' argument as [x, y]");
    const std::vector<std::pair<P, std::string>> scalars = {
        {P::Scale, "Scale"}, {P::Rotation, "Rotation"}, {P::Opacity, "Opacity"}, {P::Volume, "Volume"}};
    for (const auto& [param, name] : scalars) {
        EXPECT_EQ(ai::param_value(param, none, ai::WirePoint{0.5, 0.5}).error(),
                  "param '" + name + "' needs the 'value' argument (a number)");
    }
    EXPECT_EQ(ai::param_value(record_ok<ai::SetParamConstant>(R"({"clip": 4, "param": "opacity", "position": [0.5,
              0.5]})"))
                  .error(),
              "param 'Opacity' needs the 'value' argument (a number)");
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(ai::param_value(P::Scale, 1e39, none), models::ParamValue(inf));
    EXPECT_EQ(ai::param_value(P::Scale, -1e39, none), models::ParamValue(-inf));
    EXPECT_EQ(ai::param_value(P::Position, none, ai::WirePoint{1e39, 3.5e38}), point(inf, inf));
    // just past the largest float, but nearer to it than to the next power of two
    EXPECT_EQ(ai::param_value(P::Scale, 3.4028235e38, none), models::ParamValue(std::numeric_limits<float>::max()));
    EXPECT_EQ(ai::param_value(P::Rotation, -720.0, none), models::ParamValue(-720.0f));
}

TEST(EditRecords, SchemasCarryTheTextsTheModelReads) {
    const ai::Schema canvas = ai::schema_of<ai::SetCanvas>();
    EXPECT_FALSE(canvas.contains("required"));
    EXPECT_EQ(canvas["properties"]["aspect"]["anyOf"],
              ai::Schema::array({ai::fragment_of<ai::WireCanvasAspect>(), ai::Schema{{"type", "null"}}}));
    EXPECT_EQ(canvas["properties"]["aspect"]["description"],
              "Canvas aspect preset: \"auto\" follows the footage; \"16:9\", \"9:16\",\n\"1:1\", \"4:5\", and \"21:9\" "
              "fix the shape (clips re-fit automatically).\nOmit to keep the current preset.");
    EXPECT_EQ(canvas["properties"]["background"].dump(),
              R"({"description":"Canvas background color as `[red, green, blue]`, each 0-255. Omit\nto keep the )"
              R"(current background.","items":{"format":"uint8","maximum":255,"minimum":0,"type":"integer"},)"
              R"("maxItems":3,"minItems":3,"type":["array","null"]})");
    for (const ai::Schema& marker : {ai::schema_of<ai::AddMarker>(), ai::schema_of<ai::SetMarker>()}) {
        const ai::Schema& color = marker["properties"]["color"];
        EXPECT_EQ(color["type"].dump(), R"(["string","null"])");
        EXPECT_TRUE(color["enum"].back().is_null());
        EXPECT_NE(color["description"], ai::fragment_of<ai::WireMarkerColor>()["description"]);
    }
    EXPECT_EQ(ai::schema_of<ai::AddMarker>()["required"].dump(), R"(["at"])");
    EXPECT_EQ(ai::schema_of<ai::SetMarker>()["required"].dump(), R"(["marker"])");
    EXPECT_EQ(ai::schema_of<ai::SetMarker>()["properties"]["name"]["description"],
              "New label (\"\" clears it). Omit to keep the name.");

    const ai::Schema keyframe = ai::schema_of<ai::SetParamKeyframe>();
    EXPECT_EQ(keyframe["required"].dump(), R"(["clip","param","at"])");
    std::string keys;
    for (const auto& [key, value] : keyframe["properties"].items()) keys += key + " ";
    EXPECT_EQ(keys, "at clip easing param position value ");
    EXPECT_EQ(keyframe["properties"]["param"], ai::fragment_of<ai::WireClipParam>());
    EXPECT_EQ(keyframe["properties"]["position"]["minItems"], 2);
    EXPECT_EQ(keyframe["properties"]["position"]["maxItems"], 2);
    EXPECT_EQ(keyframe["properties"]["position"]["type"].dump(), R"(["array","null"])");

    const ai::Schema effect_param = ai::schema_of<ai::SetEffectParam>();
    EXPECT_EQ(effect_param["required"].dump(), R"(["clip","index","param","value"])");
    EXPECT_EQ(effect_param["properties"]["index"]["minimum"], 0);
    EXPECT_FALSE(effect_param["properties"]["index"].contains("maximum"));
    EXPECT_EQ(ai::schema_of<ai::RemoveTransition>().dump(),
              R"({"$schema":"https://json-schema.org/draft/2020-12/schema","description":"Remove the transition at )"
              R"(`clip`'s right junction. See `describe_project`\nfor which clips currently carry one.",)"
              R"("properties":{"clip":{"format":"uint64","minimum":0,"type":"integer"}},"required":["clip"],)"
              R"("title":"RemoveTransition","type":"object"})");
}

}  // namespace
